#!/usr/bin/env python3
"""Reads an exported table back as other programs read it, for the tests.

readtable.py csv FILE   -> {"rows": [[text, ...], ...]}           (Python's csv module)
readtable.py xlsx FILE  -> {"sheet": name, "dimension": "A1:C3",
                            "rows": [[text or number, ...], ...]} (zipfile + XML)

Prints JSON on standard output; a file that does not read exits with 1.
"""
import csv
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return {"rows": list(csv.reader(f, strict=True))}


def cell_position(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    column = 0
    for ch in letters:
        column = column * 26 + ord(ch) - ord("A") + 1
    return int(ref[len(letters):]) - 1, column - 1


def texts(element):
    return "".join(t.text or "" for t in element.iter(MAIN + "t"))


def read_xlsx(path):
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            raise ValueError("damaged zip member")
        names = z.namelist()
        shared = []
        if "xl/sharedStrings.xml" in names:
            shared = [texts(si) for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(MAIN + "si")]
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        sheet_name = next(workbook.iter(MAIN + "sheet")).get("name")
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    dimension = sheet.find(MAIN + "dimension").get("ref")
    cells = {}
    for c in sheet.iter(MAIN + "c"):
        kind = c.get("t")
        v = c.find(MAIN + "v")
        if kind == "s":
            value = shared[int(v.text)]
        elif kind == "inlineStr":
            value = texts(c)
        elif kind == "str":
            value = v.text or ""
        elif v is None:
            value = ""
        else:
            value = float(v.text)
        cells[cell_position(c.get("r"))] = value
    rows = []
    if cells:
        height = max(r for r, _ in cells) + 1
        width = max(c for _, c in cells) + 1
        rows = [[cells.get((r, c), "") for c in range(width)] for r in range(height)]
    return {"sheet": sheet_name, "dimension": dimension, "rows": rows}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    try:
        table = read_csv(path) if kind == "csv" else read_xlsx(path)
    except Exception as error:  # the test reports what went wrong
        print(json.dumps({"error": str(error)}))
        return 1
    print(json.dumps(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
