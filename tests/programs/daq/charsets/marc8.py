#!/usr/bin/env python3
"""Writes MARC-8 records for the exchange program's tests, as independent
writers and LC write them, with the text independent decoders read:

  python3 marc8.py OUT      OUT.mrc  ISO 2709 records in MARC-8, every value
                                     a field 500 $a (008 a control field);
                            OUT.txt  per field, in order: its tag, a tab and
                                     the text in UTF-8, NFC (escaped \\n).
  python3 marc8.py --read FILE       MARC::Charset's text of every field of
                                     the MARC-8 records of FILE, as OUT.txt
                                     has it (a data field's subfields
                                     joined, their codes left out);
  python3 marc8.py --utf8 FILE       the same of UTF-8 records.

The values:
  every code of every set of the LC code tables (Perl's MARC::Charset
  lists them), as LC writes a set: basic Cyrillic, Greek, Hebrew, Arabic,
  CJK and the technique-1 sets as G0 (ESC ( F, ESC $ 1, ESC g/b/p),
  extended Cyrillic and Arabic as G1 (ESC ) F), ANSEL as G1 without an
  escape; ten codes to a group, groups parted by a blank inside the set;
  a combining mark before the first letter of its set; each value ends
  with ESC s (back to ASCII, as MARC::Charset writes) or ESC ) E;
  LC's Cyrillic texts ("Судьбы разведчиков." with its blank and full stop
  inside the set, "Савезни уставни суд.", "обЪект" with Ъ from the
  extended set as G1, LC's 245 "res̆enja" and "Daṿid");
  diacritics before and after escape sequences;
  MARC::Charset's own MARC-8 of texts in several scripts;
  a control field 008 of 40 characters with a Cyrillic run.
The text is MARC::Charset's reading (the LC tables); where YAZ reads a
value otherwise the tables decide, and the value is named on stderr.
"""
import subprocess
import sys
import unicodedata

DUMP = r'''
use strict; use warnings;
use MARC::Charset::Table; use Storable qw(thaw);
my $db = MARC::Charset::Table->new()->db();
while (my ($k, $v) = each %$db) {
  next if $k =~ /^\d+$/;
  my $c = thaw($v);
  printf "%02X\t%s\t%d\t%d\n", ord($c->charset_value()), $c->marc(), $c->is_combining() ? 1 : 0,
    defined $c->marc_left_half() ? 1 : 0;
}
'''

DECODE = r'''
use strict; use warnings;
use MARC::Charset qw(marc8_to_utf8);
$SIG{__WARN__} = sub {};
binmode STDOUT;
while (my $l = <STDIN>) {
  chomp $l; my $u = marc8_to_utf8(pack("H*", $l), 1); $u = "" unless defined $u;
  utf8::encode($u); print unpack("H*", $u), "\n";
}
'''

ENCODE = r'''
use strict; use warnings;
use MARC::Charset qw(utf8_to_marc8);
$SIG{__WARN__} = sub {};
binmode STDOUT;
while (my $l = <STDIN>) {
  chomp $l; my $u = pack("H*", $l); utf8::decode($u);
  print unpack("H*", utf8_to_marc8($u)), "\n";
}
'''

ESC = b"\x1b"
G1_SETS = {0x51, 0x34}  # extended Cyrillic and Arabic, as LC designates them


def perl(script, lines):
    r = subprocess.run(["perl", "-e", script], input="".join(l + "\n" for l in lines), capture_output=True, text=True,
                       check=True)
    return r.stdout.split("\n")[:len(lines)]


def codes():
    sets = {}
    for line in subprocess.run(["perl", "-e", DUMP], capture_output=True, text=True, check=True).stdout.splitlines():
        cs, marc, comb, right = line.split("\t")
        sets.setdefault(int(cs, 16), []).append((bytes.fromhex(marc), comb == "1", right == "1"))
    return {cs: sorted(v) for cs, v in sets.items()}


def set_values(sets):
    """Every code of every set, in values of at most 300 codes."""
    out = []
    for cs in sorted(sets):
        rows = [r for r in sets[cs] if r[0][0] >= 0x20]
        base = next(m for m, comb, _ in rows if not comb and m[0] > 0x20)
        if cs == 0x45:
            base = b"a"
        units = []
        for marc, comb, right in rows:
            if right:
                continue  # read only with its left half
            if cs in G1_SETS or cs == 0x45:
                marc = bytes(b | 0x80 if b < 0x80 else b for b in marc)
                if comb:
                    base_ = base if cs == 0x45 else bytes(b | 0x80 for b in base)
                    units.append(marc + base_)
                    continue
            units.append(marc + base if comb else marc)
        if cs == 0x31:
            start, end = ESC + b"$1", ESC + b"s"
        elif cs in (0x67, 0x62, 0x70):
            start, end = ESC + bytes([cs]), ESC + b"s"
        elif cs in G1_SETS:
            start, end = ESC + b")" + bytes([cs]), ESC + b")E"
        elif cs in (0x42, 0x45):
            start, end = b"", b""
        else:
            start, end = ESC + b"(" + bytes([cs]), ESC + b"s"
        step = 300 if cs != 0x31 else 240
        for k in range(0, len(units), step):
            part = units[k:k + step]
            groups = [b"".join(part[g:g + 10]) for g in range(0, len(part), 10)]
            out.append(("500", start + b" ".join(groups) + end))
    return out


def cyr(text):
    """LC's basic Cyrillic (ISO 5427) for the Russian letters of text."""
    lower = "юабцдефгхийклмнопярстужвьызшэщчъ"
    upper = "ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧ"
    b = b""
    for ch in text:
        if ch in lower:
            b += bytes([0x40 + lower.index(ch)])
        elif ch in upper:
            b += bytes([0x60 + upper.index(ch)])
        else:
            b += ch.encode("ascii")
    return b


def lc_values():
    n = ESC + b"(N"
    back = ESC + b"(B"
    return [
        ("500", n + cyr("Судьбы разведчиков.") + back),
        ("500", n + cyr("Савезни уставни суд.") + ESC + b"s"),
        ("500", n + cyr("об") + ESC + b")Q" + b"\xef" + cyr("ект") + ESC + b"s" + ESC + b")E"),
        ("500", b"Re\xe6senja o ustavnosti"),
        ("500", b"Da\xf2vid"),
        ("500", n + cyr("В год 1941, т.") + back + b" 2 " + n + cyr("(Москва)") + ESC + b"s"),
        # Diacritics before an escape sequence, after one, and between two.
        ("500", b"x \xe2" + n + cyr("ам") + ESC + b"s"),
        ("500", n + cyr("ам") + back + b"\xe2e \xe1" + n + cyr("б") + back),
        ("500", b"\xef" + ESC + b"(S" + b"a" + ESC + b"s" + b" \xf2" + ESC + b"s" + b"d"),
        ("500", ESC + b"(B" + b"ASCII " + ESC + b"s" + b"again"),
        ("500", b"H" + ESC + b"b2" + ESC + b"sO m" + ESC + b"p2" + ESC + b"s x" + ESC + b"p3" + ESC + b"s"),
    ]


def mc_values():
    texts = ["Αθήνα", "Παπαδόπουλος", "Ả ạ ẹ ọ ẻ ỏ ẽ ẑ ȧ ȯ ǒ ǫ ȩ ḁ", "Daṿid ḳ ḍ ṛ ṇ ṃ ḷ ẓ", "H₂O m² x³",
             "שָׁלוֹם", "العربية", "中文 日本語", "Łódź, Žižkov, Ærø"]
    marc = perl(ENCODE, [t.encode().hex() for t in texts])
    return [("500", bytes.fromhex(m)) for m in marc]


def control_value():
    v = b"850101s1985    ru " + ESC + b"(N" + cyr("ам б") + ESC + b"(B" + b"   r     000 0 rus d"
    return ("008", v)


def yaz(path):
    """YAZ's reading of every field of the file, in order (NFC)."""
    import xml.etree.ElementTree as ET
    r = subprocess.run(["yaz-marcdump", "-f", "MARC-8", "-t", "UTF-8", "-o", "marcxml", path], capture_output=True,
                       check=True)
    out = []
    for rec in ET.fromstring(r.stdout).iter("{http://www.loc.gov/MARC21/slim}record"):
        for f in rec:
            if f.tag.endswith("controlfield"):
                out.append(f.text or "")
            elif f.tag.endswith("datafield"):
                out.append("".join(s.text or "" for s in f))
    return [unicodedata.normalize("NFC", t) for t in out]


def record(fields):
    directory, data = b"", b""
    for tag, value in fields:
        f = (value if tag.startswith("00") else b"  \x1fa" + value) + b"\x1e"
        directory += tag.encode() + b"%04d%05d" % (len(f), len(data))
        data += f
    base = 24 + len(directory) + 1
    length = base + len(data) + 1
    return b"%05dnam  22%05d   4500" % (length, base) + directory + b"\x1e" + data + b"\x1d"


def fields_of(data):
    """(tag, value) of every field of the ISO 2709 records in data: a data
    field's subfields joined without their codes."""
    out = []
    for r in data.split(b"\x1d"):
        if len(r) < 24:
            continue
        base = int(r[12:17])
        for d in range(24, base - 1, 12):
            tag = r[d:d + 3].decode()
            n, start = int(r[d + 3:d + 7]), int(r[d + 7:d + 12])
            f = r[base + start:base + start + n - 1]
            if not tag.startswith("00"):
                f = b"".join(part[1:] for part in f.split(b"\x1f")[1:])
            out.append((tag, f))
    return out


def write_text(path, fields):
    with open(path, "w") as t:
        for tag, text in fields:
            t.write(tag + "\t" + text.replace("\\", "\\\\").replace("\n", "\\n") + "\n")


def read(path):
    fields = fields_of(open(path, "rb").read())
    texts = [bytes.fromhex(h).decode() for h in perl(DECODE, [v.hex() for _, v in fields])]
    write_text("/dev/stdout", [(tag, unicodedata.normalize("NFC", t)) for (tag, _), t in zip(fields, texts)])


def utf8(path):
    fields = fields_of(open(path, "rb").read())
    write_text("/dev/stdout", [(tag, unicodedata.normalize("NFC", v.decode("utf-8", "replace"))) for tag, v in fields])


def main():
    if sys.argv[1] == "--read":
        return read(sys.argv[2])
    if sys.argv[1] == "--utf8":
        return utf8(sys.argv[2])
    out = sys.argv[1]
    values = set_values(codes()) + lc_values() + mc_values() + [control_value()]
    texts = [bytes.fromhex(h).decode() for h in perl(DECODE, [v.hex() for _, v in values])]
    fields = [(tag, value, unicodedata.normalize("NFC", text)) for (tag, value), text in zip(values, texts)]
    with open(out + ".mrc", "wb") as m:
        for k in range(0, len(fields), 12):
            m.write(record([(tag, value) for tag, value, _ in fields[k:k + 12]]))
    for (tag, value, text), other in zip(fields, yaz(out + ".mrc")):
        if other != text:
            sys.stderr.write("YAZ reads otherwise: %s\n" % value[:24].hex())
    write_text(out + ".txt", [(tag, text) for tag, _, text in fields])


main()
