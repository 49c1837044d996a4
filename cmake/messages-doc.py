#!/usr/bin/env python3
"""Writes docs/MESSAGES.md from the two numbered message tables.

The core's table (storage/BLADY.cpp, TabBla) and the loans programs' table
(loans/lib/JOXBLA.cpp, loans::TabBla) give many numbers to different texts,
so a message is named by its table and its text.  For each message the page
gives its number, table, text, the programs whose code shows it (found by the
calls that name its number, directly or through a named constant) and, for a
failure, what the user does next.

Run from the top of the tree:  python3 cmake/messages-doc.py
The test docs_messages (tests/storage/docs) checks that every numbered
message of both tables is on the page with its exact text.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ENTRY = re.compile(r'MZ\("(\d{4}) ((?:[^"\\]|\\.)*)"\)')
CALL = re.compile(r'\b(?:loans::)?(BLAN|BLANa|BLAN1|BLANnaz|BLAwewyN|BLAwejN|BLAliczba|blawej99|BLANzapis)'
                  r'\s*\(\s*(\d+)\b')
CONST = re.compile(r'\bconstexpr\s+int\s+(k\w+)\s*=\s*(\d+)\s*;')


def table(path):
    text = open(os.path.join(ROOT, path), encoding='utf-8').read()
    rows = []
    for m in ENTRY.finditer(text):
        rows.append((m.group(1), m.group(2).replace('\\"', '"')))
    return rows


def program_of(path):
    """The programs whose code a source file is part of."""
    p = path.replace(os.sep, '/')
    parts = p.split('/')
    if p.startswith('programs/maint/'):
        return [parts[2].upper()]
    if p.startswith('programs/qel/') or p.startswith('programs/qelshell/'):
        return ['QEL']
    if p.startswith('programs/daq/'):
        return ['DAQ']
    if p.startswith('programs/nux/'):
        return ['NUX']
    if p.startswith('loans/jox/'):
        return ['JOX']
    if p.startswith('loans/admin/'):
        return ['LAX'] if parts[2].startswith('LAX') else ['JOXADM']
    if p.startswith('loans/lib/'):
        return ['JOX', 'JOXADM', 'LAX']
    if p.startswith('print/qeld/'):
        return ['QELD']
    return ['core']


def sources():
    for top in ('batch', 'console', 'document', 'exchange', 'loans', 'print', 'programs', 'retrieval',
                'storage'):
        for d, _, files in os.walk(os.path.join(ROOT, top)):
            for f in files:
                if f.endswith(('.cpp', '.h')):
                    full = os.path.join(d, f)
                    yield os.path.relpath(full, ROOT), open(full, encoding='utf-8', errors='replace').read()


def shown_by():
    """(table, number) -> set of programs."""
    files = list(sources())
    constants = {}
    for path, text in files:
        for m in CONST.finditer(text):
            if 'Msg' in m.group(1) or 'Mess' in m.group(1):
                constants.setdefault(m.group(1), int(m.group(2)))
    found = {}
    for path, text in files:
        which = 'loans' if path.replace(os.sep, '/').startswith('loans/') else 'core'
        numbers = set(int(m.group(2)) for m in CALL.finditer(text))
        for name, n in constants.items():
            if re.search(r'\b' + name + r'\b', text):
                numbers.add(n)
        for n in numbers:
            found.setdefault((which, n), set()).update(program_of(path))
    return found


# What the user does next, by the words of the text (first rule that fits).
RULES = [
    (r'^(Koniec|Wykonano|Wyprowadzono|Wprowadzono|Zapisano|Dokument poprawny|Liczba|Rekordów|Znaki sterujące'
     r'|Zmieniono|Skreślono|Pamiętaj)', None),
    (r'przerwano|przerwane', 'Nothing: the operation was stopped at the operator\'s request; start it again to '
     'finish it.'),
    (r'[Bb]rak pamięci dyskowej|mało miejsca|MIEJSCA NA DYSKU|brak miejsca',
     'Free space on the disk (or move the database to a larger one, see "Backup, restore and moving a database" '
     'in QEL.md), then repeat the operation; what was not written is not kept.'),
    (r'wykonaj NUX', 'Do what the text says: in NUX, Shift+F9 then F7 writes the description again.'),
    (r'JOXADM', 'Do what the text says: run the check of the loans records in JOXADM.'),
    (r'uszkodz|niespójn|nie zamknięta po modyfikacji|Niepoprawny opis bazy|naprawy|GOZ',
     'Close every program using the database and run GOZ on it (GOZ.md), then open it again.'),
    (r'zajęt|przez kogoś innego|niedostępn|[Bb]lokad|czeka',
     'Wait until the other workstation finishes with it, then repeat the operation.'),
    (r'[Dd]rukark|papier', 'Check the printer (switched on, paper, cable) and print again.'),
    (r'Nie można otworzyć|Nie ma takiej bazy|Nie ma takiego zbioru|NIE MOŻNA OTWORZYĆ|otwieraniu',
     'Check the name in the database list (bazospis) or the name typed: the files must exist, be readable and, '
     'for a writing access, writable; then open again.'),
    (r'zapis|pisaniu|wyprowadzaniu|Nie można założyć|zakładaniu|usuwaniu|Nie można (dodać|zmodyfikować|usunąć)',
     'Check the disk (free space, permissions, a read-only disk); the operation did not finish: repeat it.'),
    (r'odczyt|czytaniu|Nie można odczytać',
     'The file cannot be read: check the disk and the file; a damaged database is repaired with GOZ.'),
    (r'[Nn]iepoprawn|[Nn]iezgodn|[Bb]łędn|[Zz]a (długi|duż|mał)|dłuższa|za krótk|spację',
     'Correct what was typed (or the file named) as the text says, and try again.'),
    (r'[Nn]ie ma |[Bb]rak |[Nn]ieznan',
     'Check what was typed or chosen: pick one that exists, and try again.'),
    (r'niedozwolon|[Nn]ie można|[Nn]ie wolno|[Oo]dmow|wypożyczon',
     'Not allowed in this state: see the program\'s manual for when the operation is allowed.'),
    (r'[Bb]łąd', 'Note the text and repeat the operation; if it fails again, check the disk and run GOZ.'),
    (r'muszą być różne', 'Choose a different database for the auxiliary one.'),
    (r'nie zawiera indeksów|indeksy są puste|aktualizacji indeksów|Indeks synonimów jest pusty',
     'Define or fill the indexes in NUX (F4, then F7 fills them), then repeat.'),
    (r'zaznaczony', 'Take the mark off the document (or its superior) first, then repeat.'),
    (r'podrzędn|nadrzędn', 'Deal with the document\'s subordinate or superior documents first (see QEL.md).'),
    (r'pusty|[Pp]usta lista|Kryterium puste|nie został ustawiony',
     'Fill in or choose what is missing first (a document\'s text, a criterion, marked documents with F6, '
     'an index), then repeat.'),
    (r'mieści|Przepełnienie|[Zz]a dużo', 'Shorten the document or the list (split it), then repeat.'),
    (r'innej bazy|pobrany', 'Open the database the item belongs to, or take another one.'),
    (r'istnieje', 'Give another name, or remove the existing file first.'),
    (r'nie tworzą bazy|bazy nie ma', 'Check the database\'s name and folder: its .BAZ, .IND and .ORG must '
     'all be there (see QEL.md, "Backup, restore and moving a database").'),
    (r'datę', 'Set the computer\'s date and time, then start the program again.'),
    (r'zmień maskę', 'Choose another mask (F3).'),
    (r'wprowadzić lub zrezygnować', 'Save the document (F8) or give it up (Esc), then leave.'),
    (r'nie mają części wspólnej|Tekstu brak|Nie ma takich dokumentów', 'Nothing was found: change what is '
     'searched for.'),
    (r'^Koniec', None),
]

# A failure no rule above names.
DEFAULT = 'Read the text: it names what is missing or wrong; correct it and repeat the operation.'
INFO = re.compile(r'^(Koniec|Wykonano|Wyprowadzono|Wprowadzono|Zapisano|Dokument poprawny|Liczba|Rekordów'
                  r'|Znaki sterujące|Znaki niedozwolone|Zmieniono|Skreślono|Numer dokumentu usunięty|Niektóre dokumenty)')

# Messages whose next step needs more than the rules say.
NEXT = {
    ('core', '1486'): 'The record was stored with each control character as a blank (qel.log names the '
                      'bytes): correct the source record if the blanks matter, and import it again.',
    ('core', '1487'): 'The import went on; the records named before it in qel.log had control characters '
                      'stored as blanks: correct those records at their source if the blanks matter.',
    ('core', '1510'): 'The record was stored with each indicator that no indicator can be (".", "!", a byte '
                      'beyond ASCII) as a blank (qel.log names the bytes): correct the source record, and import '
                      'it again.',
    ('core', '1511'): 'The import went on; the records named before it in qel.log had indicators stored as '
                      'blanks: correct those records at their source.',
    ('core', '1482'): 'The records named in qel.log held bytes the coding lacks: check the coding chosen for '
                      'the import, or correct those records at their source.',
    ('core', '0430'): 'Check afterwards which documents were not copied (the session log names them) and '
                      'copy them by hand if they are needed.',
    ('core', '0540'): 'Nothing: the operation was stopped (F10 or Esc); what was done before it is kept.',
    ('loans', '0540'): 'The loan stays as it was; check the book\'s identifier (JOXADM.md) and try again.',
    ('loans', '0755'): 'Do what the text says: in JOXADM run the check of the loans records.',
    ('core', '0718'): 'The loans file keys its loans and reservations by this index: take every loan back and '
                      'cancel every reservation in JOX first, or leave the index as it is.',
    ('core', '0105'): 'Free space on the disk, then repeat the operation; what was not written is not kept.',
    ('core', '1560'): 'The database description names an index the index file does not hold (a deletion of '
                      'the index in NUX cut short): the document is saved without its keys there.  In NUX delete '
                      'the index again, or define it again and fill it.',
}


def next_step(which, number, text):
    if (which, number) in NEXT:
        return NEXT[(which, number)]
    if INFO.search(text):
        return None
    for pattern, step in RULES:
        if re.search(pattern, text):
            return step
    return DEFAULT


def main():
    core = table('storage/BLADY.cpp')
    loans = table('loans/lib/JOXBLA.cpp')
    shown = shown_by()
    out = []
    out.append('# Messages')
    out.append('')
    out.append('The programs say what happened in numbered messages on the last row of the screen')
    out.append('(and in `qel.log` when the session log is on).  The screen shows the text, not the')
    out.append('number.  There are two tables: the core\'s, used by QEL, DAQ, NUX, the maintenance')
    out.append('programs and QELD, and the loans programs\' own (JOX, JOXADM, LAX).  The two tables give')
    out.append('many numbers to different texts: "0540" is "Operację przerwano" in the core\'s table and')
    out.append('"Nie można zmodyfikować wypożyczenia (książka)" in the loans table.  A manual therefore')
    out.append('names a message by its text and its table, e.g. "Operację przerwano" (core, 0540).')
    out.append('')
    out.append('A run of `$` in a text is a number filled in when the message is shown.  "Shown by"')
    out.append('names the programs whose own code shows the message; "core" means the shared library,')
    out.append('so any program of the core may show it (the loans programs too, for their databases).')
    out.append('"What to do" is empty for a message that reports a result rather than a failure.')
    out.append('')
    out.append('This page is made from the tables by `cmake/messages-doc.py`; a test checks that every')
    out.append('message of both tables is here with its exact text.')
    for which, rows, title in (('core', core, 'The core\'s table'), ('loans', loans, 'The loans table')):
        out.append('')
        out.append('## ' + title)
        out.append('')
        out.append('| Number | Table | Text | Shown by | What to do |')
        out.append('|---|---|---|---|---|')
        for number, text in rows:
            progs = shown.get((which, int(number)), set())
            if which == 'loans':
                progs = {p for p in progs if p != 'core'} or {'JOX', 'JOXADM', 'LAX'}
            order = ['QEL', 'DAQ', 'NUX', 'NUXW', 'FEQ', 'GOZ', 'HUV', 'KALO', 'RIXV', 'TEVA', 'XEB', 'QELD',
                     'JOX', 'JOXADM', 'LAX', 'core']
            names = ', '.join(p for p in order if p in progs) or 'core'
            step = next_step(which, number, text) or ''
            out.append('| %s | %s | `%s` | %s | %s |' % (number, which, text, names, step))
    doc = '\n'.join(out) + '\n'
    path = os.path.join(ROOT, 'docs', 'MESSAGES.md')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(doc)
    return 0


if __name__ == '__main__':
    sys.exit(main())
