#!/usr/bin/env python3
"""A minimal sync editor for the Windows check of quenzal-edit.exe: listens
on 127.0.0.1 at a free port (written to PORTFILE), takes the demo's
greeting and track requests, sends keys and a save, waits for a row while
playing, and exits 0 when all went as the protocol says (1 with the reason
otherwise). Numbers are big-endian.

Usage: sync_editor.py PORTFILE SECONDS
"""
import socket
import struct
import sys
import time


def main():
    portfile, seconds = sys.argv[1], float(sys.argv[2])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    with open(portfile, "w") as f:
        f.write(str(server.getsockname()[1]))
    server.settimeout(seconds)
    conn, _ = server.accept()
    end = time.time() + seconds
    got = b""

    def need(n):
        nonlocal got
        while len(got) < n:
            conn.settimeout(max(0.1, end - time.time()))
            chunk = conn.recv(4096)
            if not chunk:
                sys.exit("the demo closed the connection")
            got += chunk
        head, got = got[:n], got[n:]
        return head

    hello = b"hello, synctracker!"
    if need(len(hello)) != hello:
        sys.exit("no greeting")
    conn.sendall(b"hello, demo!")
    names = []
    while len(names) < 2:
        if need(1) != b"\x02":
            sys.exit("expected a track request")
        (n,) = struct.unpack(">I", need(4))
        names.append(need(n).decode())
    if names != ["partikle", "partfx"]:
        sys.exit("track requests %r" % names)
    key = lambda track, row, value, kind: struct.pack(">BIIfB", 0, track, row, value, kind)
    conn.sendall(key(0, 0, 1.5, 1) + key(0, 64, 3.25, 0) + key(1, 10, 7.0, 3) + b"\x05")
    # Playing: a row comes.
    while True:
        c = need(1)
        if c == b"\x03":
            need(4)
            break
        sys.exit("expected a row, got command %r" % c)
    print("ok greeting, requests %s, keys, save, a row" % ",".join(names))


if __name__ == "__main__":
    main()
