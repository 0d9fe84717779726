#!/usr/bin/python3
"""Makes a block template for the grid output tests with openpyxl: two header rows and two
header columns (grey) around ROWS x COLS data cells (yellow), and "end" in the block's last
cell.

  blocktemplate.py FILE ROWS COLS
"""
import sys

import openpyxl
from openpyxl.styles import PatternFill

HEADER = PatternFill(fill_type="solid", fgColor="FFC0C0C0")
DATA = PatternFill(fill_type="solid", fgColor="FFFFFF00")


def main(argv):
    path, rows, cols = argv[1], int(argv[2]), int(argv[3])
    book = openpyxl.Workbook()
    sheet = book.active
    for r in range(1, rows + 3):
        for c in range(1, cols + 3):
            sheet.cell(row=r, column=c).fill = HEADER if r <= 2 or c <= 2 else DATA
    sheet.cell(row=rows + 2, column=cols + 2).value = "end"
    book.save(path)


if __name__ == "__main__":
    main(sys.argv)
