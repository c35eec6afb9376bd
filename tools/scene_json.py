"""What the scene generators share: writing scene JSON the way the game's files are laid out, and the
UI's anchored rectangles. Python 3 standard library only."""

import json
import math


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


# The banners of the top corners stand in the top 100 of the canvas's 720 reference pixels, across the
# whole width of a 16:9 screen (two standard banners, 640 reference pixels each).
CANVAS_HEIGHT = 720
BANNER_BAND = 100


def _top_above_centre(o, height):
    """How far the object's top edge, or a point-anchored child's, reaches above its own centre, for an
    object `height` reference pixels tall."""
    top = height / 2
    for c in o.get("children", []):
        r = next((k for k in c.get("components", []) if k.get("type") == "UiRect"), None)
        if not r or r["anchors"][1] != r["anchors"][3]:
            continue
        ch = r["offsets"][3] - r["offsets"][1]
        centre = (r["anchors"][1] - 0.5) * height + (r["offsets"][1] + r["offsets"][3]) / 2
        top = max(top, centre + _top_above_centre(c, ch))
    return top


def below_banners(objs):
    """Moves a screen's point-anchored widgets down and closer together, in proportion, so that none of
    them (nor what sticks out of them) reaches into the banners' band at the top; widgets already clear
    of it keep their place when none is in it. Returns `objs`."""
    limit = CANVAS_HEIGHT - BANNER_BAND - 8  # and a little air below them
    placed = []
    for o in objs:
        r = next((k for k in o.get("components", []) if k.get("type") == "UiRect"), None)
        if not r or r["anchors"][1] != r["anchors"][3] or r["anchors"][1] <= 0:
            continue
        h = r["offsets"][3] - r["offsets"][1]
        placed.append((r, (r["offsets"][1] + r["offsets"][3]) / 2 + _top_above_centre(o, h)))
    k = min([1.0] + [(limit - reach) / (r["anchors"][1] * CANVAS_HEIGHT) for r, reach in placed])
    for r, _ in placed:
        r["anchors"][1] = r["anchors"][3] = math.floor(r["anchors"][1] * k * 10000) / 10000
    return objs
