"""What the scene generators share: the JSON layout of the files they write and the anchored UI
rectangles. Python 3 standard library only."""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")


def dump(v, indent=0, width=110):
    """JSON with short values on one line and long ones broken over lines, so diffs stay readable."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(v, (dict, list)) or not v:
        return flat
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = [pad + json.dumps(k) + ": " + dump(x, indent + 2, width)
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(x, indent + 2, width) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(rel, doc, header):
    """Writes `doc` under assets/ at `rel`, after the generator's header line."""
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(header + dump(doc) + "\n")


def rect(anchors, offsets=(0, 0, 0, 0), order=0):
    c = {"type": "UiRect", "anchors": list(anchors), "offsets": list(offsets)}
    if order:
        c["order"] = order
    return c


def at_point(ax, ay, w, h, order=0):
    return rect((ax, ay, ax, ay), (-w / 2, -h / 2, w / 2, h / 2), order)


FULL = (0, 0, 1, 1)
