#pragma once
// The socket session with a Gopher or CSO server: connect, send one request line, then read
// the reply line by line (GETGOOD) or block by block (GETIMG), and close. Functions return 1
// for success and 0 for failure.

#include <cstdio>
#include <string>

int WINALLOC();
void WINFREE();

// Connects to newhost at the port given as decimal text (leading blanks, optional sign,
// digits; the low 16 bits of the number). Empties the line reader.
int CONTACTQI(const std::string& newhost, const std::string& newport);

// Sends the request exactly as given; a request longer than limits::RequestLen is refused.
int DOOTHER(const std::string& inputLine);

// One line of the reply into theString: the text up to the LF (a CR before it kept), or a
// 300-character piece of a longer line, or the text after the last LF when the server closed.
// Returns 0 when no more data comes.
int GETGOOD(std::string& theString);

// One block of raw bytes written to f. Returns 0 at the end of the data or after a receive
// error, which it reports in a message box ("Receive failed error: %d\n").
int GETIMG(std::FILE* f);

// Like GETIMG, but reports whether the transfer ended on a receive error instead of the peer
// closing: *failed is set to true then.
int GETIMG(std::FILE* f, bool* failed);

int DOQUIT();
