#!/usr/bin/python3
"""Opens a DXF file with ezdxf, audits it and prints what it holds as JSON.

Usage: /usr/bin/python3 dxf_check.py FILE.dxf

Printed object (one line of JSON on standard output):
  dxfversion    the drawing's version code, e.g. "AC1024"
  audit_errors  number of errors doc.audit() found
  audit_fixes   number of fixes doc.audit() applied
  audit_messages  the audit's messages, errors first, for diagnostics
From a plain pass over the file's group code / value pairs (what the file
holds, before ezdxf adds anything of its own such as the layer Defpoints):
  sections      section names in file order
  tables        table names in file order
  layers        layer names in table order
  handseed      the header's $HANDSEED
  header        every header variable with the value of its first group,
                as text, e.g. {"$INSUNITS": "6"}
  max_handle    the largest handle (group 5 or 105) outside the header
  duplicate_handles  handles given to more than one record
  dangling_pointers  pointer values (groups 330 to 369) naming no handle
From ezdxf:
  entities      model-space entities in order, each with
                type, layer, color (group 62 or null when not set),
                true_color (group 420 or null), and by type:
                LINE   points: [start, end]
                3DFACE points: [corner 1 .. corner 4]
                TEXT   text, height, insert
                LWPOLYLINE points: its vertices [x, y, 0], closed: true or false
                each point a list [x, y, z] of floats (printed with round-trip digits)

Exit status: 0 when the file was read, 2 when ezdxf could not read it (the
JSON then holds "read_error"), 3 when ezdxf is not installed (the JSON then
holds "error": "ezdxf_missing"), 1 on wrong usage.
"""

import json
import sys


def point(v):
    return [float(v[0]), float(v[1]), float(v[2])]


def optional_attrib(entity, name):
    return entity.dxf.get(name) if entity.dxf.hasattr(name) else None


def describe(entity):
    kind = entity.dxftype()
    out = {
        "type": kind,
        "layer": entity.dxf.layer,
        "color": optional_attrib(entity, "color"),
        "true_color": optional_attrib(entity, "true_color"),
    }
    if kind == "LINE":
        out["points"] = [point(entity.dxf.start), point(entity.dxf.end)]
    elif kind == "3DFACE":
        out["points"] = [point(entity.dxf.get(f"vtx{k}")) for k in range(4)]
    elif kind == "TEXT":
        out["text"] = entity.dxf.text
        out["height"] = float(entity.dxf.height)
        out["insert"] = point(entity.dxf.insert)
    elif kind == "LWPOLYLINE":
        out["points"] = [[float(x), float(y), 0.0] for x, y in entity.vertices()]
        out["closed"] = bool(entity.closed)
    return out


def raw_structure(path):
    """Walks the file's group code / value pairs without interpreting them."""
    with open(path, encoding="utf-8", newline=None) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    pairs = [(int(lines[i].strip()), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    sections, tables, layers = [], [], []
    handles, pointers, duplicates = set(), [], []
    handseed, section, table, record, previous = None, None, None, None, None
    header, variable = {}, None
    for code, value in pairs:
        if section == "HEADER" and code == 9:
            variable = value
        elif section == "HEADER" and variable is not None and code != 0:
            header.setdefault(variable, value)
        if previous == (0, "SECTION") and code == 2:
            section = value
            sections.append(value)
        elif previous == (0, "TABLE") and code == 2:
            table = value
            tables.append(value)
        elif previous == (9, "$HANDSEED") and code == 5:
            handseed = value
        if code == 0:
            record = value
        elif section != "HEADER" and code in (5, 105):
            if value in handles:
                duplicates.append(value)
            handles.add(value)
        elif 330 <= code <= 369 and value != "0":
            pointers.append(value)
        elif section == "TABLES" and table == "LAYER" and record == "LAYER" and code == 2:
            layers.append(value)
        previous = (code, value)
    return {
        "sections": sections,
        "tables": tables,
        "layers": layers,
        "handseed": handseed,
        "header": header,
        "max_handle": format(max((int(h, 16) for h in handles), default=0), "X"),
        "duplicate_handles": duplicates,
        "dangling_pointers": [p for p in pointers if p not in handles],
    }


def main(argv):
    if len(argv) != 2:
        print("usage: dxf_check.py FILE.dxf", file=sys.stderr)
        return 1
    try:
        import ezdxf
    except ImportError:
        print(json.dumps({"error": "ezdxf_missing"}))
        return 3
    try:
        doc = ezdxf.readfile(argv[1])
    except Exception as e:  # any failure to read is reported, not raised
        print(json.dumps({"read_error": f"{type(e).__name__}: {e}"}))
        return 2
    # The entities as read, before the audit can change anything.
    entities = [describe(e) for e in doc.modelspace()]
    auditor = doc.audit()
    result = {
        "dxfversion": doc.dxfversion,
        "audit_errors": len(auditor.errors),
        "audit_fixes": len(auditor.fixes),
        "audit_messages": [str(m.message) for m in auditor.errors] + [str(m.message) for m in auditor.fixes],
    }
    result.update(raw_structure(argv[1]))
    result["entities"] = entities
    print(json.dumps(result, ensure_ascii=True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
