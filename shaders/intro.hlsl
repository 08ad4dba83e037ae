// The show's one shader program. Every scene compiles it with its own SHADER_MOD, which picks
// the pixel stage's variant: 1 shades meshes by their normals, 3 zooms into the Mandelbrot set,
// 9 draws the loading bar; the ray-marched worlds take the other numbers. Each later section uses
// only earlier ones.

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

// (The distance-field library, the worlds and the ray marchers go here.)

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
        float x0 = -1.2560 + ( input.Pos.x - width / 2 ) * s;
        float y0 = 0.399976 - ( input.Pos.y - height / 2 ) * s;
        float m = 0.01 * mandelbort( x0, y0 );
        color = float4( m, m, 1, 1 );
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
    return color;
}
