// The show's one shader program. Every scene compiles it with its own SHADER_MOD, which picks
// the pixel stage's variant: 1 shades meshes by their normals, 3 zooms into the Mandelbrot set,
// 9 draws the loading bar, 16 fills in a checkerboard frame and 17 marks the blocks of it that
// the fill cannot be trusted with; the ray-marched worlds take the other numbers. Each later
// section uses only earlier ones.

#define EPSILON 0.001
#define E EPSILON
#define PI 3.14159265

#define MAT_SILVER_ID 1.0
#define MAT_GREEN_ID 2.0
#define MAT_RED_ID 3.0
#define MAT_BLUE_ID 4.0
#define MAT_TEX_ID 5.0
#define MAT_TEX2_ID 6.0
#define MAT_YELLOW_ID 7.0
#define MAT_RED_REFLEX_ID 8.0
#define MAT_BLUE_REFLEX_ID 9.0
#define MAT_YELLOW_REFLEX_ID 10.0
#define MAT_WATER_ID 11.0

// The march's exit for rays that have left their world (df_escaped); 0 marches every ray to the
// end of its step budget, as a yardstick for the pictures and the cost.
#ifndef BOUNDS_EXIT
#define BOUNDS_EXIT 1
#endif

// With COUNT_MARCH_STEPS defined the worlds draw no picture but the number of march steps each
// pixel took, n = red + 256 green (in 8-bit steps): a measure of their cost.
#ifdef COUNT_MARCH_STEPS
static int marchSteps = 0;
#endif

SamplerState sampleType : register( s0 );

Texture2D texture0 : register( t0 );
Texture2D texture1 : register( t1 );
Texture2D texture2 : register( t2 );
Texture2D textureThunder : register( t3 );
Texture2D texture4 : register( t4 );
Texture2D texture5 : register( t5 );
Texture2D texture6 : register( t6 );
Texture2D texture7 : register( t7 );

cbuffer ConstantBuffer : register( b0 )
{
    matrix World;
    matrix View;
    matrix Projection;
    float atime;
    uint width;
    uint height;
    float input_a;
    float input_b;
    float input_c;
    float input_d;
    float input_e;
    int shaderMod;
    uint checkerboard;
}

struct VS_INPUT
{
    float4 Pos : POSITION;
    float4 Color : COLOR;
    float3 Normal : NORMAL;
};

struct PS_INPUT
{
    float4 Pos : SV_POSITION;
    float4 Color : COLOR;
    float3 Normal : NORMAL;
    float2 Tex : TEXCOORD0;
};

// Escape count of c = (x0, y0): 0 to 256, where 256 means the orbit stayed inside the square
// |x| < 4, |y| < 4 for all 256 steps.
int mandelbort( float x0, float y0 )
{
    int max_iterations = 0x100;
    float x = 0;
    float y = 0;
    int iter = 0;
    [fastopt] for ( ;; )
    {
        float x2 = x * x - y * y + x0;
        float y2 = 2 * x * y + y0;
        if ( !( x2 > -4 && x2 < 4 && y2 > -4 && y2 < 4 ) )
            return iter;
        if ( iter >= max_iterations )
            return max_iterations;
        iter = iter + 1;
        x = x2;
        y = y2;
    }
    return max_iterations;
}

// ---- Distance-field library ---------------------------------------------------------------------
// Every function takes a point already moved into the shape's own frame and returns the signed
// distance to the shape, negative inside. Worlds combine them with min (union), max
// (intersection) and max(a, -b) (a minus b).

float min( float a, float b, float c )
{
    return min( a, min( b, c ) );
}

float max( float a, float b, float c )
{
    return max( a, max( b, c ) );
}

// Box of half-sizes s centred at the origin, exact inside and outside.
float dfBox( float3 pp, float3 s )
{
    float3 d = abs( pp ) - s;
    return min( max( d.x, d.y, d.z ), 0.0 ) + length( max( d, float3( 0, 0, 0 ) ) );
}

// Ellipsoid of semi-axes s: the distance along the line through the centre to the surface point
// in the direction of p. Undefined at the centre itself.
float dfElipse( float3 p, float3 s )
{
    float3 u = normalize( p );
    float3 q = normalize( u / s ) * s;
    return length( p ) - length( q );
}

// Ring of radius r1 in the xz plane around the y axis, tube radius r2.
float dfTorus( float3 p, float r1, float r2 )
{
    float2 q = float2( length( p.xz ) - r1, p.y );
    return length( q ) - r2;
}

// Capsule of radius r around the segment from the origin to (h, 0, 0).
float dfDisXP2( float3 p, float r, float h )
{
    if ( p.x > h )
        p.x = p.x - h;
    else if ( p.x > 0 )
        p.x = 0;
    return length( p ) - r;
}

// Infinite bar along x with the square cross-section [-h, h] x [-h, h].
float dfDisX2( float3 p, float h )
{
    p = abs( p );
    p.y = p.y - h;
    p.z = p.z - h;
    p.x = 0;
    if ( p.y > 0 && p.z > 0 )
        return length( p );
    return max( p.y, p.z );
}

// Square bar along y.
float dfDisY2( float3 p, float h )
{
    p = abs( p );
    p.x = p.x - h;
    p.y = 0;
    p.z = p.z - h;
    if ( p.x > 0 && p.z > 0 )
        return length( p );
    return max( p.x, p.z );
}

// Square bar along z.
float dfDisZ2( float3 p, float h )
{
    p = abs( p );
    p.x = p.x - h;
    p.y = p.y - h;
    p.z = 0;
    if ( p.x > 0 && p.y > 0 )
        return length( p );
    return max( p.x, p.y );
}

// Capsule of radius r around the segment from the origin to (0, 0, h).
float dfDisZP2( float3 p, float r, float h )
{
    if ( p.z > h )
        p.z = p.z - h;
    else if ( p.z > 0 )
        p.z = 0;
    return length( p ) - r;
}

float3 dfRotateX( float3 p, float l )
{
    float c = cos( l );
    float s = sin( l );
    return float3( p.x, p.y * c - p.z * s, p.y * s + p.z * c );
}

// Turns x toward z: the opposite sense to dfRotateX and dfRotateZ. The worlds and cameras are
// laid out with exactly this sense.
float3 dfRotateY( float3 p, float l )
{
    float c = cos( l );
    float s = sin( l );
    return float3( p.x * c - p.z * s, p.y, p.x * s + p.z * c );
}

float3 dfRotateZ( float3 p, float l )
{
    float c = cos( l );
    float s = sin( l );
    return float3( p.x * c - p.y * s, p.x * s + p.y * c, p.z );
}

// Infinite prism along z whose cross-section is the triangle (0, 0), (h, h), (-h, h): apex at the
// origin, opening toward +y.
float dfTriPrism( float3 p, float h )
{
    p.z = 0;
    p.x = abs( p.x );
    float d1 = p.y - h;
    float d2 = p.x - p.y;
    float d3 = p.x + p.y;
    float d4 = p.x + p.y - 2 * h;
    if ( p.x > h && d4 > 0 )
        return length( float3( p.x - h, p.y - h, 0 ) );  // nearest to the corner (h, h)
    else if ( d3 < 0 )
        return length( float3( p.x, p.y, 0 ) );  // nearest to the apex
    return max( d1, d2 * 0.7071067811 );
}

// The three bars through the centre of a cell of size s, around m = the point minus the centre.
float dfMengerCross( float3 m, float s2, float c )
{
    c = min( c, dfDisX2( m, s2 ) );
    c = min( c, dfDisY2( m, s2 ) );
    c = min( c, dfDisZ2( m, s2 ) );
    return c;
}

// The cross-shaped holes of a Menger sponge, n levels of cells 3, 1, 1/3, ...; a world carves
// them out of a solid a as max(a, -holes). Folding |c| mirrors space at every axis plane.
float dfMengerSponge( float3 pp, int n )
{
    float c = 1000.0;
    float s = 3.0;
    for ( int i = 0; i < n; i++ )
    {
        float3 p = fmod( abs( pp ), s );
        float s1 = s / 2;
        float s2 = s / 6;
        c = dfMengerCross( p - float3( s1, s1, s1 ), s2, c );
        s = s / 3;
    }
    return c;
}

// The same holes, with space turned by a fixed rotation between the levels; the point carries
// over from one level to the next.
float dfMengerSponge2( float3 pp, int n )
{
    float c = 1000.0;
    float s = 3.0;
    float3 p = pp;
    float3x3 A = float3x3( cos( 0.3 ), -sin( 0.3 ), 0,
                           sin( 0.3 ), cos( 0.3 ), 0,
                           0, 0, 1 );
    float3x3 B = float3x3( cos( 0.1 ), 0, -sin( 0.1 ),
                           0, 1, 0,
                           sin( 0.1 ), 0, cos( 0.1 ) );
    float3x3 C = float3x3( 1, 0, 0,
                           0, cos( 0.5 ), -sin( 0.5 ),
                           0, sin( 0.5 ), cos( 0.5 ) );
    float3x3 M = mul( mul( A, B ), C );
    for ( int i = 0; i < n; i++ )
    {
        p = fmod( abs( p ), s );
        float s1 = s / 2;
        float s2 = s / 6;
        c = dfMengerCross( p - float3( s1, s1, s1 ), s2, c );
        s = s / 3;
        p = mul( p, M );
    }
    return c;
}

// A square pyramid (base 2 x 2 on z = 0, apex at (0, 0, 1)) with rows of apex-down triangular
// prisms cut out along x and along y at four scales. Both components carry the distance.
float2 dfSierpinskiTriangle2( float3 p0 )
{
    float s = 2.0;
    float3 lifted = p0 - float3( 0, 0, s / 2 );
    float d = dfTriPrism( dfRotateX( dfRotateZ( lifted, PI / 2 ), PI / 2 ), s / 2 );
    d = max( d, dfTriPrism( dfRotateX( dfRotateZ( lifted, 0 ), PI / 2 ), s / 2 ) );
    s = s / 2;
    for ( int i = 0; i < 4; i++ )
    {
        float3 p = dfRotateZ( p0, PI / 2 );
        p.x = fmod( abs( p.x + s / 2 ), s ) - s / 2;
        p.z = fmod( abs( p.z ), s );
        d = max( d, -dfTriPrism( dfRotateX( p, -PI / 2 ), s / 2 ) );
        p = p0;
        p.x = fmod( abs( p.x + s / 2 ), s ) - s / 2;
        p.z = fmod( abs( p.z ), s );
        d = max( d, -dfTriPrism( dfRotateX( p, -PI / 2 ), s / 2 ) );
        s = s / 2;
    }
    return float2( d, d );
}

// ---- Worlds ------------------------------------------------------------------------------------
// A map returns (distance, material id, tx, ty) for a point of world space (z up, t = atime).
// Maps start with the floor and let a later part take over only where it is strictly nearer.

// Silver cubes, spheres and a wall over a green floor with a grid of small spheres.
float4 df_map4( float3 p )
{
    float t = atime;
    float d = p.z + 1;
    float r = d;
    float m = MAT_GREEN_ID;
    d = min( d, 10 - p.y );
    d = min( d, dfBox( dfRotateZ( dfRotateY( p - float3( -1.5, 3, 0 ), t ), 700 + 1.3 * t ),
                       float3( 0.5, 0.5, 0.5 ) ) );
    d = min( d, dfBox( p - float3( 2, 3, 0 ), float3( 0.5, 0.5, 0.5 ) ) );
    d = min( d, length( float3( 0, 3, 0 ) - p ) - 0.5 );
    d = min( d, length( float3( 2 * sin( t ), 3, 1 ) - p ) - 0.4 );
    if ( d < r )
    {
        r = d;
        m = MAT_SILVER_ID;
    }
    p.x = fmod( abs( p.x ), 2 );
    p.y = fmod( abs( p.y ), 2 );
    d = length( float3( 1, 1, -0.7 ) - p ) - 0.3;
    if ( d < r )
    {
        r = d;
        m = MAT_SILVER_ID;
    }
    return float4( r, m, 0, 0 );
}

// Every part but the wall lies below z = 1.4 (the swinging sphere's top). A ray climbing above
// z = 1.5 that does not move toward the wall keeps at least its present distance from the wall
// and more than 0.1 from the rest, so it can hit nothing more.
bool df_escaped4( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > 1.5 && dir.y <= 0;
}

// A slab of sponge holes below a plane that rises from t = 2 on.
float4 df_map5( float3 p )
{
    float d = p.z;
    if ( atime > 2 )
        d = d - 0.2 * ( atime - 2 );
    d = max( d, -dfMengerSponge( p, 5 ) );
    return float4( d, MAT_SILVER_ID, 0, 0 );
}

// Carving holes only takes solid away: above the plane the distance is at least the height over
// it, so a ray climbing 0.01 above the plane stays more than EPSILON from everything.
bool df_escaped5( float3 p, float3 dir )
{
    float top = 0.01;
    if ( atime > 2 )
        top = top + 0.2 * ( atime - 2 );
    return dir.z > 0 && p.z > top;
}

// A grid of textured plates, each in front of a four-legged creature, over a blue floor. The
// grid fills |x| < 100, |y| < 100, 0 < z < 30.
float4 df_map11( float3 p0 )
{
    float r = p0.z + 1;
    float m = MAT_BLUE_ID;
    float tx = 0;
    float ty = 0;
    if ( abs( p0.x ) < 100 && abs( p0.y ) < 100 && p0.z > 0 && p0.z < 30 )
    {
        float3 p = p0;
        p.x = fmod( abs( p.x ), 4 ) - 2;
        p.y = abs( p.y );
        if ( p.y > 0 )
            p.y = fmod( p.y, 8 ) - 4;
        p.z = fmod( p.z, 6 ) - 3;

        float w = 1.5;
        float h = 1.5;
        float d = dfBox( p - float3( 0, -0.1, 0 ), float3( w / 2, 4 * E / 2, h / 2 ) );
        if ( d < r )
        {
            r = d;
            m = MAT_TEX_ID;
            tx = ( w / 2 + p.x ) / w;
            ty = ( h / 2 - p.z ) / h;
        }

        p.z = p.z + 0.1;
        float d1 = dfElipse( p - float3( 0, 0, -0.2 ), float3( 0.3, 0.3, 0.2 ) );
        float3 q = p;
        q.z = q.z + 0.3;
        q.x = abs( q.x );
        q.y = abs( q.y );
        q = dfRotateZ( q, -0.25 * PI );
        q.x = q.x - 0.1;
        q = dfRotateY( q, 0.95 * PI );
        float d2 = dfDisZP2( q, 0.15, 1.5 );
        d = lerp( d1, d2, smoothstep( -1, 1, atan( d1 - d2 ) / ( PI / 2 ) ) );
        if ( d < r )
        {
            r = d;
            m = MAT_GREEN_ID;
        }
    }
    return float4( r, m, tx, ty );
}

// Above z = 30 the grid ends and only the floor far below remains: a climbing ray there is gone.
bool df_escaped11( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > 30;
}

// Cross-bar and ring over a blue floor; the cross turns into a five-pointed star around t = 7.5.
float4 df_map6( float3 p0 )
{
    float t = atime;
    float r = p0.z + 1;
    float m = MAT_BLUE_ID;
    float3 p = p0 - float3( 1, 0, 8 );
    float d1 = min( dfBox( p, float3( 0.2, 0.2, 1.0 ) ),
                    dfBox( p - float3( 0, 0, 0.4 ), float3( 0.7, 0.2, 0.2 ) ) );
    float d2 = dfTorus( p, 1.0, 0.1 );
    [fastopt] for ( int i = 0; i < 5; i++ )
    {
        // Chords of 144 degrees from the ring point (0, 0, -1), turned by a fifth each time.
        d2 = min( d2, dfDisXP2( dfRotateY( p - float3( 0, 0, -1 ), 4.40 ), 0.1, 1.9 ) );
        p = dfRotateY( p, 2 * PI / 5 );
    }
    float d = lerp( d1, d2, smoothstep( -1, 1, atan( d1 - d2 - 7.5 + t ) ) );
    if ( d < r )
    {
        r = d;
        m = MAT_RED_REFLEX_ID;
    }
    return float4( r, m, 0, 0 );
}

// The cross reaches z = 9, the ring and the star's chords (all within the ring) z = 9.1, and the
// blend of the two never comes nearer than the nearer of them: a ray climbing above z = 9.2 stays
// more than 0.1 from every part.
bool df_escaped6( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > 9.2;
}

// The cut pyramid turning about z over a green floor.
float4 df_map7( float3 p0 )
{
    float r = p0.z + 1;
    float m = MAT_GREEN_ID;
    float d = dfSierpinskiTriangle2( dfRotateZ( p0, atime ) ).x;
    if ( d < r )
    {
        r = d;
        m = MAT_SILVER_ID;
    }
    return float4( r, m, 0, 0 );
}

// The pyramid's apex is at z = 1 and the cuts only take solid away: a ray climbing above
// z = 1.05 can meet nothing more.
bool df_escaped7( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > 1.05;
}

// A slab of turned sponge holes below z = 1, rising from t = 2 on.
float4 df_map8( float3 p )
{
    float d = p.z - 1;
    if ( atime > 2 )
        d = d - 0.2 * ( atime - 2 );
    d = max( d, -dfMengerSponge2( p, 4 ) );
    return float4( d, MAT_SILVER_ID, 0, 0 );
}

// Floating spheres over a yellow floor, coloured by where their surface lies.
float4 df_map12( float3 p0 )
{
    float r = p0.z + 1;
    float m = MAT_YELLOW_ID;
    float3 p = p0;
    p.x = fmod( abs( p.x ), 2 ) - 1;
    p.y = fmod( abs( p.y ), 2 ) - 1;
    float d = length( p - float3( 0, 0, 0.7 ) ) - 0.3;
    if ( d < r )
    {
        r = d;
        // The remainders keep the signs of p0. They are taken of |p0| and signed again, because
        // some HLSL translators turn fmod into a floored modulo for negative arguments.
        float3 r8 = sign( p0 ) * fmod( abs( p0 ), 8 );
        float3 r4 = sign( p0 ) * fmod( abs( p0 ), 4 );
        if ( length( r8 ) < 2 )
            m = MAT_GREEN_ID;
        else if ( length( r4 ) < 2 )
            m = MAT_RED_REFLEX_ID;
        else if ( length( r4 ) < 4 )
            m = MAT_SILVER_ID;
        else
            m = MAT_BLUE_REFLEX_ID;
    }
    return float4( r, m, 0.5, 0.5 );
}

// The spheres' tops are at z = 1: a ray climbing above z = 1.01 can meet nothing more.
bool df_escaped12( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > 1.01;
}

// The water plane.
float4 df_map13( float3 p )
{
    return float4( p.z + 1, MAT_WATER_ID, p.x, p.y );
}

// A ray climbing above the water can never reach it.
bool df_escaped13( float3 p, float3 dir )
{
    return dir.z > 0 && p.z > -0.99;
}

float4 df_map( float3 p )
{
    switch ( SHADER_MOD )
    {
    case 4: return df_map4( p );
    case 5: return df_map5( p );
    case 6: return df_map6( p );
    case 7: return df_map7( p );
    case 8: return df_map8( p );
    case 11: return df_map11( p );
    case 12: return df_map12( p );
    case 13: return df_map13( p );
    case 15: return df_map8( p );
    }
    return float4( 1000.0, 0, 0, 0 );
}

// Whether a ray at p, not within EPSILON of a surface, going along dir can come within EPSILON of
// one no more: then the march may stop there as a miss, with the picture exactly as if it had
// spent its whole step budget. A miss's colour depends only on its direction, never on where the
// march stopped. Most rays that miss climb out of their world, and without this each of them
// would spend every step. The worlds inside the sponge (8, 15) have no such way out.
bool df_escaped( float3 p, float3 dir )
{
#if BOUNDS_EXIT
    switch ( SHADER_MOD )
    {
    case 4: return df_escaped4( p, dir );
    case 5: return df_escaped5( p, dir );
    case 6: return df_escaped6( p, dir );
    case 7: return df_escaped7( p, dir );
    case 11: return df_escaped11( p, dir );
    case 12: return df_escaped12( p, dir );
    case 13: return df_escaped13( p, dir );
    }
#endif
    return false;
}

// ---- Ray marchers ------------------------------------------------------------------------------

// What a ray that hit nothing sees: the background texture, and above the horizon two layers of
// clouds on the plane 0.5 above the eye, fading in with height.
float3 getSkyColor( float3 dir )
{
    float3 bg;
    if ( SHADER_MOD == 13 )
        bg = texture0.Sample( sampleType, float2( -0.5 + dir.x, 0.4 - dir.z ) ).rgb / 4;
    else
        bg = texture0.Sample( sampleType, float2( 0.5 + dir.x, 0.4 - dir.z ) ).rgb / 4;
    if ( dir.z > 0 )
    {
        float s = 0.5 / dir.z;
        float4 t2 = texture1.Sample( sampleType, float2( dir.x * s, dir.y * s + 0.1 * atime ) );
        s = s / 2;
        float4 t1 = texture1.Sample( sampleType, float2( dir.x * s + 0.55, dir.y * s ) );
        float4 cloud = 0.5 * t1 + 0.5 * t2;
        float ramp;
        if ( SHADER_MOD == 13 )
            ramp = min( 1.0, -0.1 + 1.5 * dir.z );
        else
            ramp = min( 1.0, 8 * dir.z );
        float alpha = min( 1.0, 2 * max( t1.a, t2.a ) ) * ramp;
        bg = ( 1 - alpha ) * bg + alpha * cloud.rgb;
    }
    return bg;
}

// The normal at rp: central differences of the distance, one EPSILON to either side.
float3 df_normal( float3 rp )
{
    float3 ex = float3( EPSILON, 0, 0 );
    float3 ey = float3( 0, EPSILON, 0 );
    float3 ez = float3( 0, 0, EPSILON );
    return normalize( float3( df_map( rp + ex ).x - df_map( rp - ex ).x,
                              df_map( rp + ey ).x - df_map( rp - ey ).x,
                              df_map( rp + ez ).x - df_map( rp - ez ).x ) );
}

// Steps rp along dir by the distance to the nearest surface, at most steps times; true when it
// comes within EPSILON of a surface (a negative distance counts). A ray that has left its world
// for good ends at once as a miss.
bool df_march( inout float3 rp, float3 dir, int steps )
{
    [fastopt] for ( int i = 0; i < steps; i++ )
    {
#ifdef COUNT_MARCH_STEPS
        marchSteps = marchSteps + 1;
#endif
        float dis = df_map( rp ).x;
        if ( dis < EPSILON )
            return true;
        if ( df_escaped( rp, dir ) )
            return false;
        rp = rp + dis * dir;
    }
    return false;
}

// Marches from p0 along dir0 (50 steps per pass) and follows mirror reflections for up to
// maxPassNum passes; a miss shows a plain colour.
float3 df_render( float3 p0, float3 dir0, float3 lightPos = float3( 0, 2, 10 ),
                  int maxPassNum = 3 )
{
    float3 p = p0;
    float3 dir = normalize( dir0 );
    float3 r = float3( 0, 0, 0 );
    float reflexPower = 1;
    [fastopt] for ( int pass = 0; pass < maxPassNum; pass++ )
    {
        float3 rp = p;
        bool hit = df_march( rp, dir, 50 );

        float4 m = df_map( rp );
        float3 matColor = float3( 0, 0, 0 );
        float matReflex = 0;
        if ( m.y == MAT_SILVER_ID )
        {
            matColor = float3( 1, 1, 1 );
            matReflex = 0.5;
        }
        else if ( m.y == MAT_GREEN_ID )
        {
            matColor = float3( 0, 1, 0 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_RED_ID )
        {
            matColor = float3( 1, 0, 0 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_BLUE_ID )
        {
            matColor = float3( 0, 0, 1 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_TEX_ID )
        {
            float4 texel = texture2.Sample( sampleType, m.zw );
            matColor = texel.rgb;
            matReflex = 0.5 - texel.a;
        }

        float3 nor = df_normal( rp );

        float light = 1;
        if ( hit )
        {
            // Soft shadow: how near the path to the light comes to any surface.
            float n = 10;
            float L = length( lightPos - rp ) / n;
            float mind = L;
            for ( int a = 1; a < n - 1; a++ )
                mind = min( mind, df_map( rp + ( lightPos - rp ) * a / n ).x );
            light = smoothstep( 0, L, mind );
        }

        float3 ourColor;
        if ( hit )
        {
            ourColor = matColor * dot( -dir, nor ) * light;
        }
        else
        {
            matReflex = 0;
            if ( SHADER_MOD == 8 || SHADER_MOD == 15 )
                ourColor = float3( 0, 0, 0 );
            else
                ourColor = float3( 0, 0.5, 1 );
        }

        if ( hit && m.y == MAT_TEX_ID && matReflex > 0.1 )
        {
            // A see-through texel: go on beyond the surface; this pass adds nothing.
            p = rp + 16 * EPSILON * dir;
        }
        else
        {
            r = r + reflexPower * ( 1 - matReflex ) * ourColor;
            dir = reflect( dir, nor );
            p = rp + 2 * EPSILON * nor;
            reflexPower = reflexPower * matReflex;
        }
        if ( !hit || reflexPower <= 0.001 )
            break;
    }
    return r;
}

// As df_render with 150 steps per pass, the larger material table and the sky for a miss.
float3 df_render2( float3 p0, float3 dir0, float3 lightPos = float3( 0, 2, 10 ),
                   int maxPassNum = 4 )
{
    float3 p = p0;
    float3 dir = normalize( dir0 );
    float3 r = float3( 0, 0, 0 );
    float reflexPower = 1;
    [fastopt] for ( int pass = 0; pass < maxPassNum; pass++ )
    {
        float3 rp = p;
        bool hit = df_march( rp, dir, 150 );

        float4 m = df_map( rp );
        float3 matColor = float3( 0, 0, 0 );
        float matReflex = 0;
        if ( m.y == MAT_SILVER_ID )
        {
            matColor = float3( 1, 1, 1 );
            matReflex = 0.5;
        }
        else if ( m.y == MAT_GREEN_ID )
        {
            matColor = float3( 0, 1, 0 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_RED_ID )
        {
            matColor = float3( 1, 0, 0 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_BLUE_ID )
        {
            matColor = float3( 0, 0, 1 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_TEX_ID || m.y == MAT_TEX2_ID )
        {
            float4 texel = texture2.Sample( sampleType, m.zw );
            matColor = texel.rgb;
            matReflex = 0.5 - texel.a;
        }
        else if ( m.y == MAT_YELLOW_ID )
        {
            matColor = float3( 1, 1, 0 );
            matReflex = 0.1;
        }
        else if ( m.y == MAT_RED_REFLEX_ID )
        {
            matColor = float3( 1, 0, 0 );
            matReflex = 0.5;
        }
        else if ( m.y == MAT_BLUE_REFLEX_ID )
        {
            matColor = float3( 0, 0, 1 );
            matReflex = 0.5;
        }
        else if ( m.y == MAT_YELLOW_REFLEX_ID )
        {
            matColor = float3( 1, 1, 0 );
            matReflex = 0.5;
        }
        else if ( m.y == MAT_WATER_ID )
        {
            matColor = float3( 0, 0, 1 );
            matReflex = 0.4;
        }

        float3 nor = df_normal( rp );

        float light = 1;
        if ( hit )
        {
            float n = 10;
            float L = length( lightPos - rp ) / n;
            float mind = L;
            [fastopt] for ( int a = 1; a < n - 1; a++ )
                mind = min( mind, df_map( rp + ( lightPos - rp ) * a / n ).x );
            light = smoothstep( 0, L, mind );
        }

        float3 ourColor;
        if ( hit )
        {
            ourColor = matColor * dot( -dir, nor ) * light;
        }
        else
        {
            matReflex = 0;
            ourColor = getSkyColor( dir );
        }

        if ( hit && m.y == MAT_TEX_ID && matReflex > 0.1 )
        {
            p = rp + 16 * EPSILON * dir;
        }
        else
        {
            r = r + reflexPower * ( 1 - matReflex ) * ourColor;
            dir = reflect( dir, nor );
            p = rp + 2 * EPSILON * nor;
            reflexPower = reflexPower * matReflex;
        }
        if ( !hit || reflexPower <= 0.001 )
            break;
    }
    return r;
}

// ---- Checkerboard frames ------------------------------------------------------------------------

// The four drawn neighbours of the checkerboard gap (x, y), read from texture4 (half the
// picture's width: its pixel (i, y) is the picture's (2i + y mod 2, y)). At the picture's edges a
// missing neighbour is taken from the other side.
void checkerNeighbours( int x, int y, out float3 l, out float3 r, out float3 u, out float3 d )
{
    int w = (int)width;
    int h = (int)height;
    l = texture4.Load( int3( ( x > 0 ? x - 1 : x + 1 ) >> 1, y, 0 ) ).rgb;
    r = texture4.Load( int3( ( x + 1 < w ? x + 1 : x - 1 ) >> 1, y, 0 ) ).rgb;
    u = texture4.Load( int3( x >> 1, y > 0 ? y - 1 : y + 1, 0 ) ).rgb;
    d = texture4.Load( int3( x >> 1, y + 1 < h ? y + 1 : y - 1, 0 ) ).rgb;
}

// How far a gap's neighbours may disagree before the fill is not trusted and the gap is shaded in
// full. A thin line through a gap leaves each pair agreeing within itself, so the fill would mix
// line and ground, and a hard edge's staircase cannot be placed from four pixels: both show as a
// wide spread of brightness among the four. Where both pairs differ in colour, the gap sits at a
// corner.
#define CHECKER_SHADE_SPREAD 0.35

float luma( float3 c )
{
    return dot( c, float3( 0.299, 0.587, 0.114 ) );
}

// Whether the checkerboard gap (x, y) is one the fill cannot be trusted with: its neighbours'
// brightness spreads too far, or its left-right and up-down pairs both differ in colour.
bool checkerGapUntrusted( int x, int y )
{
    float3 l, r, u, d;
    checkerNeighbours( x, y, l, r, u, d );
    float dh = dot( abs( l - r ), float3( 1, 1, 1 ) );
    float dv = dot( abs( u - d ), float3( 1, 1, 1 ) );
    float4 b = float4( luma( l ), luma( r ), luma( u ), luma( d ) );
    float spread = max( max( b.x, b.y ), max( b.z, b.w ) ) - min( min( b.x, b.y ), min( b.z, b.w ) );
    return max( spread, 0.75 * min( dh, dv ) ) > CHECKER_SHADE_SPREAD;
}

PS_INPUT VS( VS_INPUT input )
{
    PS_INPUT output = (PS_INPUT)0;
    output.Pos = mul( input.Pos, World );
    output.Pos = mul( output.Pos, View );
    output.Pos = mul( output.Pos, Projection );
    output.Color = input.Color;
    output.Normal = mul( normalize( input.Normal ), (float3x3)World );
    output.Tex = output.Pos.xy / width;
    return output;
}

float4 PS( PS_INPUT input ) : SV_Target
{
    float4 color = float4( 0, 0, 0, 1 );
    // The camera of the ray-marched worlds: looking along +y, z up, the image plane at distance 2
    // spanning -1 to 1 across the width.
    float t = atime;
    float px = input.Pos.x;
    float py = input.Pos.y;
    if ( checkerboard != 0 )
    {
        // A checkerboard frame: the target is half the picture's width and its pixel (i, y)
        // stands for the picture's pixel (2i + y mod 2, y), so that the pixels drawn alternate
        // with the gaps along both rows and columns. width and height are the picture's.
        px = 2 * floor( px ) + ( (uint)py & 1 ) + 0.5;
    }
    float3 d = normalize( float3( ( 2 * px - width ) / width, 2.0, ( height - 2 * py ) / width ) );
    switch ( SHADER_MOD )
    {
    case 1:
        // Meshes: full colour where the normal points up the z axis, black where it points down.
        color = input.Color * ( 0.5 + 0.5 * input.Normal.z );
        break;
    case 3:
    {
        // Mandelbrot zoom: one pixel spans s in the complex plane, halving every half second.
        float s = 1.0 / ( 1.0 + pow( 2.0, 9.0 + 2.0 * atime ) );
        float x0 = -1.2560 + ( px - width / 2 ) * s;
        float y0 = 0.399976 - ( py - height / 2 ) * s;
        float m = 0.01 * mandelbort( x0, y0 );
        color = float4( m, m, 1, 1 );
        break;
    }
    case 4:
    {
        // Silver shapes over a green floor; the eye drifts to the right.
        float3 c = float3( 0.3 * t - 1, -2, 0 );
        color.rgb = df_render( c, d, c + float3( 0, 2, 10 ), 3 );
        break;
    }
    case 5:
    {
        // Flying low over the sponge slab, looking down.
        float3 c = float3( 1.3, 0.3 * t - 7, 1.95 );
        color.rgb = df_render( c, dfRotateX( d, -0.7 ), c + float3( 0, 2, 10 ), 2 );
        break;
    }
    case 6:
    {
        // The cross and star, the eye swaying to and fro every 15 seconds.
        float3 c = float3( 1, -3 + cos( 2 * PI * t / 15 ), 8 );
        color.rgb = df_render2( c, d, c + float3( 0, -2, 4 ), 3 );
        break;
    }
    case 7:
    {
        float3 c = float3( 0, -5, 1 );
        color.rgb = df_render( c, d, c + float3( 0, c.y - 2, 10 ), 1 );
        break;
    }
    case 8:
    {
        // Inside the turned sponge, the view spinning slowly.
        float3 c = float3( 1.5, 4, 1.5 );
        float3 dir = dfRotateX( dfRotateZ( d, 0.4 * t ), 0.1 * t );
        color.rgb = df_render( c, dir, c + float3( 0, 0, 0.5 ), 1 );
        break;
    }
    case 11:
    {
        // Rising above the grid of plates and creatures.
        float3 c = float3( 2, 2, 8 + 0.2 * t );
        color.rgb = df_render2( c, d, c + float3( 0, -2, 4 ), 4 );
        break;
    }
    case 12:
    {
        // Travelling along y between the floating spheres.
        float3 c = float3( 0.5 * sin( 0.5 * t ), t, 0.5 + 0.25 * sin( t ) );
        color.rgb = df_render2( c, d, c + float3( 0, 2, 10 ), 4 );
        break;
    }
    case 13:
    {
        // Water and sky with the card, then the flash at each card change.
        float3 c = float3( 0, -4, 0.5 + 0.25 * sin( t ) );
        float3 r = df_render2( c, d, c + float3( 0, 2, 10 ), 4 );
        float3 thunder = textureThunder.Sample( sampleType, float2( px / width, py / width ) ).rgb;
        color.rgb = min( r * ( 1 - input_a ) + input_a * ( 1 + thunder ), float3( 1, 1, 1 ) );
        break;
    }
    case 15:
    {
        // The sponge of variant 8 seen with a rolling, tumbling view.
        float3 c = float3( 1.5, 4, 1.5 );
        float3 dir = dfRotateX( dfRotateZ( d, 3 * sin( 0.05 * t ) ), 1 - 0.3 * t );
        color.rgb = df_render( c, dir, c + float3( 0, 0, 0.5 ), 2 );
        break;
    }
    case 16:
    {
        // The gaps of a checkerboard frame (texture4, half the picture's width, drawn as above),
        // each filled from its four drawn neighbours: the means of the left and right pair and
        // of the upper and lower pair, mixed by how little each pair differs. The gaps of a
        // block marked in texture5 (variant 17) are left out: they keep the depth buffer's clear
        // value, so the scene's own pass, drawn next at full size, shades only those.
        int x = (int)input.Pos.x;
        int y = (int)input.Pos.y;
        if ( ( ( x + y ) & 1 ) == 0 )
        {
            color.rgb = texture4.Load( int3( x >> 1, y, 0 ) ).rgb;
        }
        else
        {
            if ( texture5.Load( int3( x >> 2, y >> 1, 0 ) ).r > 0.5 )
                discard;
            float3 l, r, u, d;
            checkerNeighbours( x, y, l, r, u, d );
            float dh = dot( abs( l - r ), float3( 1, 1, 1 ) );
            float dv = dot( abs( u - d ), float3( 1, 1, 1 ) );
            // Along the direction in which the neighbours differ less: across an edge the mean
            // would blur it, along it the two neighbours agree.
            float wh = ( dv + 0.01 ) / ( dh + dv + 0.02 );
            color.rgb = wh * 0.5 * ( l + r ) + ( 1 - wh ) * 0.5 * ( u + d );
        }
        break;
    }
    case 17:
    {
        // One pixel per block of 4 x 2 pixels of a checkerboard frame's picture (width and
        // height are the picture's): 1 where a gap of the block is one the fill cannot be
        // trusted with, and then the scene's pass shades every gap of the block. A software
        // rasterizer shades a 4 x 2 block as one, at the cost of its slowest pixel, so the
        // block's other gaps come at no cost.
        int bx = 4 * (int)input.Pos.x;
        int by = 2 * (int)input.Pos.y;
        bool untrusted = false;
        [unroll] for ( int k = 0; k < 4; k++ )
        {
            int gy = by + ( k >> 1 );
            int gx = bx + ( ( gy + 1 ) & 1 ) + 2 * ( k & 1 );  // the gaps of the block's row gy
            if ( gx < (int)width && gy < (int)height && checkerGapUntrusted( gx, gy ) )
                untrusted = true;
        }
        color = untrusted ? float4( 1, 1, 1, 1 ) : float4( 0, 0, 0, 1 );
        break;
    }
    case 9:
    {
        // Loading bar: white frame, black gap, red field filled up to input_a.
        float x = input.Pos.x;
        float y = input.Pos.y;
        float ya = abs( y - height / 2.0 ) / height;
        float xa = abs( x - width / 2.0 ) / width;
        if ( xa < 0.48 && ya < 0.1 )
        {
            color = float4( 1, 1, 1, 1 );
            if ( xa < 0.46 && ya < 0.08 )
            {
                color = float4( 0, 0, 0, 1 );
                if ( xa < 0.44 && ya < 0.06 && x <= width * ( 0.06 + input_a * 0.88 ) )
                    color = float4( 1, 0, 0, 1 );
            }
        }
        break;
    }
    }
#ifdef COUNT_MARCH_STEPS
    color = float4( ( marchSteps % 256 ) / 255.0, ( marchSteps / 256 ) / 255.0, 0, 1 );
#endif
    return color;
}
