#!/usr/bin/python3
"""Writes the PDF fixtures of the PDF text tests and benchmark into a folder.

The files are built from raw PDF syntax (no PDF library), so each one shows
exactly the property it is there for:

  multipage.pdf      three text pages: "Order  win", "Rs 500" and "crore" on
                     two lines, "no<NBSP>break" (WinAnsi 0xA0)
  corrupt_page.pdf   three pages; the middle page's content stream claims
                     FlateDecode but holds bytes that do not inflate
  encrypted.pdf      RC4 (standard security handler, revision 2) with a user
                     password, so it cannot be opened without one
  truncated.pdf      the first 40 bytes of multipage.pdf
  not_a_pdf.bin      plain text
  blank.pdf          one page without any content
  accented.pdf       600 characters of text, every tenth one an "é"
  bench_100_pages.pdf  100 pages of 45 text lines each (benchmarks)

Usage: make_pdf_fixtures.py OUTPUT_DIR
"""

import hashlib
import os
import struct
import sys
import zlib


def pdf_string(raw: bytes) -> bytes:
    out = bytearray(b"(")
    for b in raw:
        if b in (0x28, 0x29, 0x5C):  # ( ) \
            out += b"\\"
        out.append(b)
    return bytes(out + b")")


def text_content(lines, size=12, leading=14, top=740) -> bytes:
    """A content stream that shows each line below the previous one."""
    ops = [b"BT", b"/F1 %d Tf" % size, b"%d TL" % leading, b"50 %d Td" % top]
    for i, line in enumerate(lines):
        if i:
            ops.append(b"T*")
        ops.append(pdf_string(line) + b" Tj")
    ops.append(b"ET")
    return b"\n".join(ops) + b"\n"


def rc4(key: bytes, data: bytes) -> bytes:
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


PAD = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")


def padded(password: bytes) -> bytes:
    return (password + PAD)[:32]


class Encryption:
    """Standard security handler, V 1 / R 2 (40-bit RC4)."""

    def __init__(self, user_pw: bytes, owner_pw: bytes, file_id: bytes):
        self.file_id = file_id
        self.p = -44  # print, modify and copy withheld; a signed 32-bit value
        owner_key = hashlib.md5(padded(owner_pw)).digest()[:5]
        self.o = rc4(owner_key, padded(user_pw))
        h = hashlib.md5(padded(user_pw) + self.o + struct.pack("<i", self.p) + file_id)
        self.key = h.digest()[:5]
        self.u = rc4(self.key, PAD)

    def object_key(self, num: int) -> bytes:
        return hashlib.md5(self.key + struct.pack("<I", num)[:3] + b"\x00\x00").digest()[:10]

    def dictionary(self) -> bytes:
        return (b"<< /Filter /Standard /V 1 /R 2 /O <" + self.o.hex().encode() + b"> /U <" +
                self.u.hex().encode() + b"> /P %d >>" % self.p)


def build_pdf(pages, encryption=None) -> bytes:
    """pages: list of (content bytes, extra stream dictionary entries)."""
    objects = {}  # number -> body bytes (without "n 0 obj")
    font = 3
    first_page = 4
    kids = []
    for i, (content, extra) in enumerate(pages):
        page_num = first_page + 2 * i
        content_num = page_num + 1
        kids.append(page_num)
        objects[page_num] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                             b"/Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>" %
                             (font, content_num))
        data = content
        if encryption is not None:
            data = rc4(encryption.object_key(content_num), data)
        objects[content_num] = (b"<< /Length %d%s >>\nstream\n" % (len(data), extra) + data +
                                b"\nendstream")
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = (b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) +
                  b"] /Count %d >>" % len(kids))
    objects[font] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    count = max(objects) + 1
    encrypt_ref = b""
    if encryption is not None:
        objects[count] = encryption.dictionary()
        encrypt_ref = b" /Encrypt %d 0 R" % count
        count += 1

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for num in range(1, count):
        offsets[num] = len(out)
        out += b"%d 0 obj\n" % num + objects[num] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % count
    for num in range(1, count):
        out += b"%010d 00000 n \n" % offsets[num]
    trailer = b"trailer\n<< /Size %d /Root 1 0 R%s" % (count, encrypt_ref)
    if encryption is not None:
        fid = encryption.file_id.hex().encode()
        trailer += b" /ID [<" + fid + b"> <" + fid + b">]"
    out += trailer + b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(out)


def plain(lines):
    return (text_content(lines), b"")


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)

    files = {}
    multipage = build_pdf([plain([b"Order  win"]), plain([b"Rs 500", b"crore"]), plain([b"no\xa0break"])])
    files["multipage.pdf"] = multipage
    files["truncated.pdf"] = multipage[:40]

    garbage = (b"\x78\x9c" + bytes((i * 37 + 11) & 0xFF for i in range(64)))
    files["corrupt_page.pdf"] = build_pdf([
        plain([b"First readable page"]),
        (garbage, b" /Filter /FlateDecode"),
        plain([b"Last readable page"]),
    ])

    enc = Encryption(b"secret", b"owner", hashlib.md5(b"talvorine fixture").digest())
    files["encrypted.pdf"] = build_pdf([plain([b"Hidden order of Rs 900 crore"])], enc)

    files["not_a_pdf.bin"] = b"This is a plain text note, not a PDF document.\n"
    files["blank.pdf"] = build_pdf([(b"", b"")])

    # 60 words of ten characters, each starting with an e-acute (0xE9 in
    # WinAnsi): 60 * 10 characters plus 59 separating spaces after extraction.
    words = [b"\xe9" + b"%09d" % i for i in range(60)]
    lines = [b" ".join(words[i:i + 6]) for i in range(0, 60, 6)]
    files["accented.pdf"] = build_pdf([plain(lines)])

    bench_pages = []
    for p in range(100):
        lines = [b"Page %d line %d: Dixon bags contract valued at Rs %d crore for electronic "
                 b"hardware manufacturing" % (p + 1, n + 1, 100 + n) for n in range(45)]
        bench_pages.append((zlib.compress(text_content(lines, size=9, leading=16)), b" /Filter /FlateDecode"))
    files["bench_100_pages.pdf"] = build_pdf(bench_pages)

    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
