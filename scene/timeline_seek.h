// Going to a moment of the show: the state a show played from its start leaves at that moment,
// set at once. Each scene's clock moves only while the scene is current, and each mesh's six
// tracks with it, so a scene's clock at show time t is the part of its span that lies before t,
// whatever the frames were; a track shared by several meshes moves once for each.
#pragma once

class SceneTimeline;

// Sets the timeline's elapsed time to showSeconds and every scene's clock and track times to
// what playing the show from its start to showSeconds gives them (scenes start from clock 0
// and track time 0 at the end of loading). Backwards as well as forwards.
void seekTimeline(SceneTimeline& timeline, float showSeconds);
