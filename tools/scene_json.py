"""What the scene generators share: writing scene JSON the way the game's files are laid out, and the
UI's anchored rectangles. Python 3 standard library only."""

import json


def tidy(v):
    if isinstance(v, float):
        r = round(v, 3)
        if r == 0:
            return 0
        return int(r) if r == int(r) else r
    if isinstance(v, (list, tuple)):
        return [tidy(x) for x in v]
    if isinstance(v, dict):
        return {k: tidy(x) for k, x in v.items()}
    return v


def dump(v, indent=0, width=110):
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


FULL = (0, 0, 1, 1)


def rect(anchors, offsets=(0, 0, 0, 0), order=0):
    c = {"type": "UiRect", "anchors": list(anchors), "offsets": list(offsets)}
    if order:
        c["order"] = order
    return c


def at_point(ax, ay, w, h, order=0):
    return rect((ax, ay, ax, ay), (-w / 2, -h / 2, w / 2, h / 2), order)


def press(on_click, role=None):
    """A Button component. role: "confirm" (Enter, a controller's A) or "back" (Escape, B, Start), pressed
    by those keys while no button has the keyboard's focus."""
    c = {"type": "Button", "onClick": on_click}
    if role:
        c["role"] = role
    return c
