#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target under OUT/<target>/ from the sample content,
the built-in resources and the JSON the tests hold (their raw-string literals)."""
import glob
import hashlib
import json
import os
import re
import struct
import sys

SRC = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_SEED = 64 * 1024  # larger seeds only slow the fuzzer down


def write(out, target, data):
    if isinstance(data, str):
        data = data.encode()
    if len(data) > MAX_SEED:
        return
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def test_json(folder):
    """JSON texts held in raw-string literals of the tests under tests/<folder>."""
    found = []
    for path in glob.glob(os.path.join(SRC, "tests", folder, "**", "*.cpp"), recursive=True):
        text = open(path, encoding="utf-8").read()
        for m in re.finditer(r'R"\((.*?)\)"', text, re.S):
            try:
                json.loads(m.group(1))
                found.append(m.group(1))
            except ValueError:
                pass
    return found


def package(assets):
    index, body = b"", b""
    for path in sorted(assets):
        data = assets[path]
        p = path.encode()
        index += struct.pack("<H", len(p)) + p + struct.pack("<QQ", len(body), len(data))
        body += data
    return b"NMPK" + struct.pack("<II", 1, len(assets)) + index + body


def main(out):
    gamedata = os.path.join(SRC, "gamedata")
    tables = sorted(glob.glob(os.path.join(gamedata, "**", "*.json"), recursive=True))

    for t in tables:
        write(out, "fuzz_record_json", open(t, "rb").read())
    for t in test_json("engine") + test_json("data") + test_json("net") + test_json("content"):
        write(out, "fuzz_record_json", t)

    for t in test_json("server"):
        write(out, "fuzz_user_update", t)
    write(out, "fuzz_user_update", '{"ITEM": {"2000": 5}}')
    write(out, "fuzz_user_update", '{"DT": 1700000000000, "ITEM": {"2000": 5}, "MAIL": {}}\0{"ITEM": {"2000": 3}}')

    write(out, "fuzz_package", package({}))
    write(out, "fuzz_package", package({"Scripts/A.json": b'[{"INDEX": 1}]', "Textures/B.png": b"\x89PNG\r\n"}))
    for p in glob.glob(os.path.join(SRC, "build", "content", "AOS", "*", "*")):
        if os.path.isfile(p) and open(p, "rb").read(4) == b"NMPK":
            write(out, "fuzz_package", open(p, "rb").read())

    for t in glob.glob(os.path.join(SRC, "resources", "Prefabs", "**", "*.json"), recursive=True):
        write(out, "fuzz_template", open(t, "rb").read())

    for t in ['{}', '{"LOGIN_TYPE": 1, "BGM": "0.5", "NAME": "x"}', '{"A": 18446744073709551615, "B": 1e308}', '[]']:
        write(out, "fuzz_preferences", t)
    for t in ['{"uid": "u1", "refreshToken": "r1"}', '{"uid": "", "refreshToken": 5}', '{}']:
        write(out, "fuzz_account_file", t)

    host = "Host: x\r\n"
    for t in ["GET /auth/me HTTP/1.1\r\n" + host + "Authorization: Bearer a.b.c\r\n\r\n",
              "POST /game/reqUpdateUserData HTTP/1.1\r\n" + host + "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 21\r\n\r\nUID=u1&DT=1&PACKET=%7B",
              "GET /content/AOS/1/a%20b.pk?x=1+2 HTTP/1.1\r\n" + host + "Range: bytes=0-9\r\n\r\n"
              "HEAD /index.html HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
              "POST /fail HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
              "POST /game/reqUpdateUserData HTTP/1.1\r\n" + host + "Expect: 100-continue\r\nContent-Length: 3\r\n\r\nA=1",
              "GET /?close=1 HTTP/1.0\r\n\r\n",
              "POST /x HTTP/1.1\r\n" + host + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"]:
        write(out, "fuzz_http_request", t)

    files = sorted(os.path.relpath(p, gamedata) for p in glob.glob(os.path.join(gamedata, "**", "*"), recursive=True)
                   if os.path.isfile(p))
    for i, f in enumerate(files):
        write(out, "fuzz_pack_check", bytes([i]) + open(os.path.join(gamedata, f), "rb").read())


if __name__ == "__main__":
    main(sys.argv[1])
