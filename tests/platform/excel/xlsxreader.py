#!/usr/bin/python3
"""The independent side of the workbook tests: reads and makes .xlsx files with openpyxl
and the zipfile module, and prints what it found as JSON.

  read FILE                     sheets, cells, formats, widths, names
  parts FILE                    SHA-256 of every zip entry
  template FILE                 a template: two sheets, styles, a defined name, a print area
  zip FILE NAME=CONTENTFILE...  a zip holding the given entries
  replace FILE NAME CONTENTFILE the workbook with one entry's content replaced
"""
import datetime
import hashlib
import json
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font, PatternFill
from openpyxl.utils.escape import unescape
from openpyxl.workbook.defined_name import DefinedName


def cell_json(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date)):
        kind, value = "date", value.isoformat()
    elif isinstance(value, bool):
        kind = "bool"
    elif isinstance(value, (int, float)):
        kind, value = "number", float(value)
    elif value is None:
        kind = "empty"
    else:
        # openpyxl leaves the "_xHHHH_" escapes of the format in the text; Excel decodes them.
        kind, value = "text", unescape(str(value))
    fill = cell.fill.fgColor.rgb if cell.fill and cell.fill.fill_type else None
    return {"type": kind, "value": value, "format": cell.number_format,
            "bold": bool(cell.font and cell.font.b), "fill": fill if isinstance(fill, str) else None}


def read(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None or cell.number_format != "General" or cell.has_style:
                    cells[cell.coordinate] = cell_json(cell)
        widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
        column_formats = {key: dim.number_format for key, dim in sheet.column_dimensions.items()
                          if dim.style_id}
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths,
                       "columnFormats": column_formats, "printArea": sheet.print_area,
                       "selected": bool(sheet.sheet_view.tabSelected)})
    names = [{"name": n.name, "value": n.attr_text, "local": n.localSheetId}
             for n in book.defined_names.definedName]
    return {"sheets": sheets, "active": book.index(book.active), "names": names}


def parts(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: hashlib.sha256(archive.read(info)).hexdigest() for info in archive.infolist()}


def template(path):
    book = openpyxl.Workbook()
    form = book.active
    form.title = "Form"
    form["A1"] = "タイトル"
    form["A1"].font = Font(bold=True, color="FFFF0000")
    form["A1"].fill = PatternFill(fill_type="solid", fgColor="FFFFFF00")
    form["B2"] = 1234.5
    form["B2"].number_format = "#,##0.00"
    form["C3"] = "kept"
    form.column_dimensions["B"].width = 20
    form.print_area = "A1:D10"
    other = book.create_sheet("Other")
    other["A1"] = "other sheet"
    other["B1"] = 42
    book.defined_names.append(DefinedName("Total", attr_text="Form!$B$2"))
    book.save(path)


def main(argv):
    command, path = argv[1], argv[2]
    if command == "read":
        print(json.dumps(read(path), ensure_ascii=False))
    elif command == "parts":
        print(json.dumps(parts(path)))
    elif command == "template":
        template(path)
    elif command == "zip":
        with zipfile.ZipFile(path, "w") as archive:
            for entry in argv[3:]:
                name, content = entry.split("=", 1)
                archive.write(content, name)
    elif command == "replace":
        name, content = argv[3], argv[4]
        with zipfile.ZipFile(path) as archive:
            entries = {info.filename: archive.read(info) for info in archive.infolist()}
        with open(content, "rb") as source:
            entries[name] = source.read()
        with zipfile.ZipFile(path, "w") as archive:
            for key, data in entries.items():
                archive.writestr(key, data)
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
