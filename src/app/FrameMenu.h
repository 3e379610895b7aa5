#pragma once
// How a window tells the frame that the menu items may have to change: it has changed the
// window counters or the bookmark flag, and the frame applies its one rule to them.

// The frame's UpdateMenuStates, when there is a frame: it may be gone in the last moments.
void updateFrameMenu();
