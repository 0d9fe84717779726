#!/usr/bin/python3
"""The independent side of the workbook tests: reads and makes .xlsx files with openpyxl
and the zipfile module, and prints what it found as JSON.

  read FILE                     sheets, cells, formats, widths, names
  parts FILE                    SHA-256 of every zip entry
  template FILE [ACTIVE]        a template: two sheets, styles, a defined name, a print area,
                                a table, a comment; ACTIVE is the number of the active sheet
  blocks FILE                   a template of detail blocks: formats, row heights, widths,
                                merged cells, formulas (one of them shared)
  zip FILE NAME=CONTENTFILE...  a zip holding the given entries
  replace FILE NAME CONTENTFILE the workbook with one entry's content replaced
  bomb FILE MIB                 a small zip whose one part unpacks to MIB mebibytes
"""
import datetime
import hashlib
import html
import json
import re
import sys
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.dimensions import ColumnDimension
from openpyxl.worksheet.table import Table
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
            "bold": bool(cell.font and cell.font.b), "fill": fill if isinstance(fill, str) else None,
            "comment": cell.comment.text if cell.comment else None}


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
        heights = {str(key): dim.height for key, dim in sheet.row_dimensions.items() if dim.height}
        merged = sorted(str(r) for r in sheet.merged_cells.ranges)
        column_formats = {key: dim.number_format for key, dim in sheet.column_dimensions.items()
                          if dim.style_id}
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths,
                       "columnFormats": column_formats, "printArea": sheet.print_area,
                       "tables": dict(sheet.tables.items()),
                       "selected": bool(sheet.sheet_view.tabSelected),
                       "heights": heights, "merged": merged})
    names = [{"name": n.name, "value": n.attr_text, "local": n.localSheetId}
             for n in book.defined_names.definedName]
    calculation = book.calculation
    return {"sheets": sheets, "active": book.index(book.active), "names": names,
            "fullCalcOnLoad": bool(calculation is not None and calculation.fullCalcOnLoad)}


def parts(path):
    with zipfile.ZipFile(path) as archive:
        return {info.filename: hashlib.sha256(archive.read(info)).hexdigest() for info in archive.infolist()}


def template(path, active=0):
    book = openpyxl.Workbook()
    form = book.active
    form.title = "Form"
    form["A1"] = "タイトル"
    form["A1"].font = Font(bold=True, color="FFFF0000")
    form["A1"].fill = PatternFill(fill_type="solid", fgColor="FFFFFF00")
    form["B2"] = 1234.5
    form["B2"].number_format = "#,##0.00"
    form["C3"] = "kept"
    form["C3"].comment = Comment("メモ", "作成者")
    form.column_dimensions["B"].width = 20
    form.print_area = "A1:D10"
    for row in (("Column1", "Column2"), ("a", 1), ("b", 2)):
        form.append([None] * 4 + list(row))
    form.add_table(Table(displayName="社員表", ref="E4:F6"))
    other = book.create_sheet("Other")
    other["A1"] = "other sheet"
    other["B1"] = 42
    other.column_dimensions["A"] = ColumnDimension(other, index="A", min=1, max=5, width=15, customWidth=True)
    book.defined_names.append(DefinedName("Total", attr_text="Form!$B$2"))
    book.active = active
    book.save(path)
    to_shared_strings(path)


def blocks(path):
    book = openpyxl.Workbook()
    form = book.active
    form.title = "Form"
    form["A1"] = "見出し"
    form["A1"].font = Font(bold=True)
    form["A3"] = "No"
    form["A3"].fill = PatternFill(fill_type="solid", fgColor="FFFFFF00")
    form["B3"] = 1234
    form["B3"].number_format = "#,##0"
    form["C3"] = "=B3*2"
    form["D3"] = "=$B$3+B4"
    form["A4"] = "merged"
    form["A4"].font = Font(bold=True)
    form.merge_cells("A4:C4")
    form["F3"] = "=B3+1"
    form["F4"] = 0
    form.row_dimensions[3].height = 30
    form.row_dimensions[4].height = 12
    form["A6"] = "after"
    form["D6"] = "cut"
    form.merge_cells("D6:E7")
    form.column_dimensions["B"].width = 20
    form.column_dimensions["C"].width = 5
    book.save(path)
    # F3:F4 as Excel keeps a formula filled down: one shared formula.
    with zipfile.ZipFile(path) as archive:
        entries = {info.filename: archive.read(info).decode("utf-8") for info in archive.infolist()}
    name = "xl/worksheets/sheet1.xml"
    entries[name] = re.sub(r'(<c r="F3"[^>]*>)<f>B3\+1</f>(<v>[^<]*</v>)?', r'\1<f t="shared" ref="F3:F4" si="0">B3+1</f>',
                           entries[name])
    entries[name] = re.sub(r'<c r="F4"([^>]*?)( t="n")?>(<v>0</v>)</c>', r'<c r="F4"\1><f t="shared" si="0"/></c>',
                           entries[name])
    assert 'si="0"/>' in entries[name], entries[name]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for key, text in entries.items():
            archive.writestr(key, text)


SHARED_STRINGS = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings")


def to_shared_strings(path):
    """Moves the texts into a shared string table as Excel keeps them (openpyxl writes them
    inline), one with a reading in phonetic runs and one in rich text runs."""
    with zipfile.ZipFile(path) as archive:
        entries = {info.filename: archive.read(info).decode("utf-8") for info in archive.infolist()}
    texts = []

    def shared(match):
        texts.append(html.unescape(match.group(2)))
        return '%st="s"><v>%d</v>' % (match.group(1), len(texts) - 1)

    for name in [n for n in entries if n.startswith("xl/worksheets/sheet")]:
        entries[name] = re.sub(r'(<c [^>]*?)t="inlineStr"><is><t>(.*?)</t></is>', shared, entries[name])
    items = []
    for text in texts:
        if text == "タイトル":
            items.append('<si><t>%s</t><rPh sb="0" eb="4"><t>たいとる</t></rPh><phoneticPr fontId="1"/></si>' % text)
        elif text == "kept":
            items.append('<si><r><t>ke</t></r><r><rPr><b/></rPr><t>pt</t></r></si>')
        else:
            items.append('<si><t>%s</t></si>' % html.escape(text))
    entries["xl/sharedStrings.xml"] = (
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
        % (len(items), len(items), "".join(items)))
    entries["xl/_rels/workbook.xml.rels"] = entries["xl/_rels/workbook.xml.rels"].replace(
        "</Relationships>",
        '<Relationship Id="rIdSST" Type="%s" Target="sharedStrings.xml"/></Relationships>' % SHARED_STRINGS)
    entries["[Content_Types].xml"] = entries["[Content_Types].xml"].replace(
        "</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
        'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in entries.items():
            archive.writestr(name, text)


def main(argv):
    command, path = argv[1], argv[2]
    if command == "read":
        print(json.dumps(read(path), ensure_ascii=False))
    elif command == "blocks":
        blocks(path)
    elif command == "parts":
        print(json.dumps(parts(path)))
    elif command == "template":
        template(path, int(argv[3]) if len(argv) > 3 else 0)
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
    elif command == "bomb":
        chunk = b" " * (1024 * 1024)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            with archive.open("[Content_Types].xml", "w", force_zip64=True) as entry:
                for _ in range(int(argv[3])):
                    entry.write(chunk)
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
