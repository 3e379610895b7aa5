#pragma once
// Binary items (types '4' '5' '6' '9'): the transfer that item dispatch starts.

class TMainWindow;

// Saves the binary item of the pending request under a path the user confirms.
void retrieveBinary(TMainWindow& frame);
