#pragma once
// Image items (types 'G' 'I'): the transfer that item dispatch starts, and the viewer.

class TMainWindow;

// Writes the image item of the pending request to a temporary file and starts the viewer.
void retrieveImage(TMainWindow& frame);
