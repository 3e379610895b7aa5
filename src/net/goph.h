#pragma once
// The socket session with a Gopher or CSO server: connect, send one request line, then read
// the reply line by line (GETGOOD) or block by block (GETIMG), and close. Functions return 1
// for success and 0 for failure. One session at a time, kept in the module's own storage
// (net/GophState.h).

#include <cstdio>
#include <string>
#include <string_view>

// Starts and ends the socket layer for the run. WINALLOC returns 0 on success.
int WINALLOC();
void WINFREE();

// The port that a port text names, read the way strtol reads a number (leading white space,
// an optional sign, digits up to the first other character; no digits give 0) and cut to its
// low 16 bits, so "70", " 70", "70x" and "65606" all give 70.
unsigned short portNumber(std::string_view text);

// Connects to newhost at the port given as decimal text (see portNumber), trying every
// address of the host in turn. Empties the line reader. A failed attempt leaves no socket
// open. Refused (0) while another socket call is still waiting.
int CONTACTQI(const std::string& newhost, const std::string& newport);

// Sends the request exactly as given, every byte of it; a request longer than
// limits::RequestLen is refused and nothing is sent.
int DOOTHER(const std::string& inputLine);

// One line of the reply into theString: the text up to the LF (a CR before it kept), or a
// 300-character piece of a longer line, or the text after the last LF when the server
// closed. NUL bytes are dropped. Returns 0 when no more data comes (a partial line cut off by
// a receive error is not handed out).
int GETGOOD(std::string& theString);

// Why the last GETGOOD of the session found no more data: 0 when the server closed, else the
// receive error (ECANCELED when the user or the program's end gave up waiting).
int lineReceiveError();

// One block of raw bytes written to f. Returns 0 at the end of the data, after a receive
// error and when f refuses the block (which it leaves to the caller to find with ferror).
// A receive error sets *receiveError to its error number (ECANCELED when the user gave up),
// which is left alone otherwise: the caller, who knows what the user was doing, reports it.
int GETIMG(std::FILE* f, int* receiveError);

// Closes the session; always 1.
int DOQUIT();
