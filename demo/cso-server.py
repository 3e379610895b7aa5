#!/usr/bin/python3
"""A small CSO (ph/qi) phone-book server for the demo gopherhole.

It answers the queries a Gopher client sends for a CSO item,

    query NAME return all

with the usual qi replies:

    102:There were N matches to your request.
    -200:1:      name: Lovelace, Ada
    ...
    200:Ok.

or "501:No matches to your query." Every word of the query must match a word of the
entry's name (a trailing '*' matches any ending); "field=value" words look in that field.
A value may be given in double quotes, as qi reads it: blanks inside belong to the value,
a backslash takes the next character as it is (\n and \t stand for a line end and a TAB),
and a quoted "return" is a value, not the keyword.
The server listens on loopback only, one thread per connection, and never passes what it
receives to anything but its own comparisons.

Usage: cso-server.py [--port N] [--port-file FILE]
  --port 0 (the default) takes a free port below 10000: Skein keeps only the first four
  digits of a port when it opens a menu item, so a five-digit port could not be reached
  from the demo's menu. --port-file receives the port number once the server listens, so
  a starting script can wait for it without a race.
"""

import argparse
import os
import random
import socket
import socketserver
import sys

# Each entry: (field, value) in the order they are returned.
PHONE_BOOK = [
    [("name", "Lovelace, Ada"), ("email", "ada@analytical.example"),
     ("phone", "+44 20 7946 0001"), ("department", "Mathematics"),
     ("office", "Room 12, Engine House")],
    [("name", "Hopper, Grace"), ("email", "grace@cobol.example"),
     ("phone", "+1 202 555 0142"), ("department", "Computing Laboratory"),
     ("office", "Building 1, Bay 3")],
    [("name", "Smith, Alex"), ("email", "alex.smith@campus.example"),
     ("phone", "+1 612 555 0101"), ("department", "Microcomputer Center")],
    [("name", "Smith, Jordan"), ("email", "jordan.smith@campus.example"),
     ("phone", "+1 612 555 0117"), ("department", "Library")],
    [("name", "Müller, Jürg"), ("email", "juerg@zuerich.example"),
     ("phone", "+41 44 555 01 23"), ("department", "Weberei")],
    [("name", 'Ritchie, Dennis "dmr"'), ("email", "dmr@unix.example"),
     ("phone", "+1 908 555 0127"), ("department", "Computing Science")],
    [("name", "Turing, Alan"), ("email", "alan@bombe.example"),
     ("phone", "+44 1908 555 0199"), ("department", "Hut 8"),
     ("office", "Bletchley Park")],
]

FIELD_WIDTH = 10  # qi right-aligns field names in a column of this width
MAX_LINE = 1024   # longer request lines are refused, not read without end
IDLE_SECONDS = 60


def fold(text):
    return text.casefold()


def word_matches(pattern, value):
    """Whether every word of the pattern matches a word of the value."""
    words = [w for w in fold(value).replace(",", " ").split() if w]
    wanted = fold(pattern).split()
    if not wanted:
        return False
    for want in wanted:
        if want.endswith("*"):
            if not any(w.startswith(want[:-1]) for w in words):
                return False
        elif want not in words:
            return False
    return True


ESCAPES = {"n": "\n", "t": "\t"}


def tokens(text):
    """The words of a request line as (field, value, quoted) triples: field is the name
    before an unquoted '=' (None without one), quoted whether any part was in quotes."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text[i] in " \t":
            i += 1
            continue
        field, value, quoted = None, "", False
        while i < n and text[i] not in " \t":
            c = text[i]
            if c == '"':
                quoted = True
                i += 1
                while i < n and text[i] != '"':
                    if text[i] == "\\" and i + 1 < n:
                        i += 1
                        value += ESCAPES.get(text[i], text[i])
                    else:
                        value += text[i]
                    i += 1
                i += 1  # the closing quote, where there is one
                continue
            if c == "=" and field is None and not quoted:
                field, value = value, ""
            else:
                value += c
            i += 1
        out.append((field, value, quoted))
    return out


def parse_query(text):
    """The match terms of a "query ... [return ...]" line, as (field, pattern) pairs,
    or None when the line is no query."""
    words = tokens(text)
    if not words or words[0][2] or words[0][1].lower() not in ("query", "ph"):
        return None
    terms = []
    for field, value, quoted in words[1:]:
        if field is None and not quoted and value.lower() == "return":
            break
        if field is not None:
            if value:
                terms.append((field.lower(), value))
        else:
            terms.append(("name", value))
    return terms


def lookup(terms):
    found = []
    for entry in PHONE_BOOK:
        fields = dict(entry)
        if all(field in fields and word_matches(pattern, fields[field])
               for field, pattern in terms):
            found.append(entry)
    return found


def answer(line):
    """The reply lines for one request line, and whether to close afterwards."""
    command = line.split()[0].lower() if line.split() else ""
    if command == "quit" or command == "exit" or command == "stop":
        return ["200:Bye!"], True
    if command == "status":
        return ["200:Database ready."], False
    if command == "fields":
        reply = [f"-200:{i}:{name}:max 64 Indexed Lookup Public Default"
                 for i, name in enumerate(("name", "email", "phone", "department", "office"), 1)]
        return reply + ["200:Ok."], False
    terms = parse_query(line)
    if terms is None:
        return ["598:Command unknown."], False
    if not terms:
        return ["515:No non-null key field in query."], False
    found = lookup(terms)
    if not found:
        return ["501:No matches to your query."], False
    reply = [f"102:There were {len(found)} matches to your request."]
    for number, entry in enumerate(found, 1):
        for field, value in entry:
            reply.append(f"-200:{number}:{field.rjust(FIELD_WIDTH)}: {value}")
    reply.append("200:Ok.")
    return reply, False


class Handler(socketserver.StreamRequestHandler):
    timeout = IDLE_SECONDS

    def handle(self):
        while True:
            try:
                raw = self.rfile.readline(MAX_LINE + 1)
            except (OSError, socket.timeout):
                return
            if not raw:
                return
            if len(raw) > MAX_LINE and not raw.endswith(b"\n"):
                self.send(["598:Request line too long."])
                return
            line = raw.decode("utf-8", "replace").strip("\r\n")
            reply, close = answer(line)
            if not self.send(reply) or close:
                return

    def send(self, lines):
        try:
            self.wfile.write("".join(l + "\r\n" for l in lines).encode("utf-8"))
            self.wfile.flush()
            return True
        except OSError:
            return False


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


LOWEST_PORT = 1025
HIGHEST_PORT = 9999  # four digits at most, see the usage above


def make_server(port):
    if port:
        return Server(("127.0.0.1", port), Handler)
    candidates = list(range(LOWEST_PORT, HIGHEST_PORT + 1))
    random.shuffle(candidates)
    for candidate in candidates[:200]:
        try:
            return Server(("127.0.0.1", candidate), Handler)
        except OSError:
            continue
    sys.exit("cso-server: no free port below 10000 on 127.0.0.1")


def main():
    parser = argparse.ArgumentParser(description="CSO phone-book server for the demo")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    args = parser.parse_args()
    with make_server(args.port) as server:
        port = server.server_address[1]
        if args.port_file:
            tmp = args.port_file + ".tmp"
            with open(tmp, "w") as f:
                f.write(f"{port}\n")
            os.replace(tmp, args.port_file)
        else:
            print(port, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
