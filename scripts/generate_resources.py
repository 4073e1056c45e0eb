#!/usr/bin/env python3
"""Writes the built-in text resources from their sources in resources/locales-src/.

Outputs (committed; the build embeds them):
  resources/locales/<code>.json                  the seven locale tables
  resources/tooltips/tooltips_<code>.json        the seven tooltip tables
  resources/walkthroughs/walkthrough_*.json      the three tour scripts
  resources/manual/Crossfeed_UserManual_<code>_Embed.html
                                                 the user manual in seven languages, from the page
                                                 and its texts in resources/manual/source/

With --check nothing is written: the script compares what it would write with the files and
exits with status 1 on any difference (CI runs it so the committed files never drift).
Plain python3, no packages beyond the standard library.
"""

import argparse
import html
import json
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SRC = ROOT / "resources" / "locales-src"
OUT = ROOT / "resources"

LANGUAGES = ["en", "ru", "jp", "pt", "de", "es", "fr"]
LANGUAGE_NAMES = {"en": "English", "ru": "Russian", "jp": "Japanese", "pt": "Portuguese",
                  "de": "German", "es": "Spanish", "fr": "French"}
PRODUCT_LINE = "Orvalent audio products"
VERSION = "1.0.0"

# Differences between the key sets of the tables.
ENGLISH_ONLY = {"tooltip_verticaltabbar_learn"}
EXTRA_KEYS = {"jp": [("controlpanel_test_panel", "controlpanel_bypass"),
                     ("shared_label_right_short", "shared_label_bypass")]}
MISSING_KEYS = {"de": {"onboarding_guide_offline_play_nudge", "onboarding_guide_offline_sync_prompt"}}


def read_lines(path):
    return [line.rstrip("\n") for line in path.read_text(encoding="utf-8").splitlines()
            if line.strip() and not line.startswith("#")]


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "\\": "\\"}.get(text[i + 1], "\\" + text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_blocks(path):
    """'[name]' then 'field = value' lines; returns {name: {field: value}} in file order."""
    blocks, current = {}, None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            if current in blocks:
                sys.exit(f"{path.name}:{number}: block [{current}] given twice")
            blocks[current] = {}
        elif current is not None and " = " in line:
            field, value = line.split(" = ", 1)
            field = field.strip()
            if field in blocks[current]:
                sys.exit(f"{path.name}:{number}: {field} given twice in [{current}]")
            blocks[current][field] = unescape(value)
        elif current is not None and line.rstrip().endswith(" ="):
            blocks[current][line.rstrip()[:-2].strip()] = ""
        else:
            sys.exit(f"{path.name}:{number}: cannot read this line")
    return blocks


# Trailing words of a key that name the kind of text rather than its meaning.
KIND_WORDS = {"title", "label", "tooltip", "button", "btn", "desc", "description", "message", "msg",
              "text", "placeholder", "caption"}


def text_from_key(key):
    """A plain English stand-in for a key that has no written text: its words after the family,
    without trailing words such as "title" or "tooltip"."""
    words = key.split("_")[1:] or [key]
    while len(words) > 1 and words[-1] in KIND_WORDS:
        words.pop()
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def tooltip_text(key, suffix=""):
    words = key[len("tooltip_"):].replace("_", " ")
    return words[:1].upper() + words[1:] + suffix + "."


def quote(text):
    return json.dumps(text, ensure_ascii=False)


def write_members(members, indent=1):
    """A JSON object from (key, value) pairs; keys may repeat. Values are strings or dicts."""
    pad = "  " * indent
    lines = []
    for i, (key, value) in enumerate(members):
        comma = "," if i + 1 < len(members) else ""
        if isinstance(value, dict):
            inner = write_members(list(value.items()), indent + 1)
            lines.append(f"{pad}{quote(key)}: {inner}{comma}")
        else:
            lines.append(f"{pad}{quote(key)}: {quote(value)}{comma}")
    return "{\r\n" + "\r\n".join(lines) + "\r\n" + "  " * (indent - 1) + "}"


def dump(obj):
    return json.dumps(obj, ensure_ascii=False, indent=2).replace("\n", "\r\n") + "\r\n"


# ---------------------------------------------------------------------------------------------
# Locale tables

def locale_tables():
    keys = read_lines(SRC / "keys.txt")
    texts = read_blocks(SRC / "texts.txt")
    unknown = [k for k in texts if k not in keys and not any(k == extra for pairs in EXTRA_KEYS.values()
                                                              for _, extra in pairs)]
    if unknown:
        sys.exit(f"texts.txt: keys that no table has: {unknown[:5]}")

    tables = {}
    for code in LANGUAGES:
        order = [k for k in keys if not (code != "en" and k in ENGLISH_ONLY)
                 and k not in MISSING_KEYS.get(code, set())]
        for after, extra in EXTRA_KEYS.get(code, []):
            order.insert(order.index(after) + 1, extra)
        members = [("_comment", f"Interface texts of the {PRODUCT_LINE}: {LANGUAGE_NAMES[code]}"),
                   ("_version", VERSION)]
        for key in order:
            entry = texts.get(key, {})
            english = entry.get("en", text_from_key(key))
            members.append((key, entry.get(code, english)))
        tables[code] = members
    return tables


# ---------------------------------------------------------------------------------------------
# Tooltip tables

def tooltip_tables():
    keys = ["tooltip_" + k for k in read_lines(SRC / "tooltip_keys.txt")]
    sections = read_blocks(SRC / "tooltip_sections.txt")
    tables = {}
    for code in LANGUAGES:
        metadata = {"language": code, "type": "tooltips", "version": VERSION,
                    "description": f"Tooltips of the {PRODUCT_LINE}"
                    + ("" if code == "en" else f" ({LANGUAGE_NAMES[code]})")}
        if code != "en":
            metadata["status"] = "needs_translation"
        members = [("_metadata", metadata)]
        starts = [s["first"] for s in sections.values() if s.get("first")]
        remaining = list(keys)
        for heading, section in sections.items():
            if code == "en" or section.get("player") != "yes":
                members.append(("comment", section.get(code, section["en"])))
            # (the player headings are English only; their entries join the section before)
            first = section.get("first")
            if first:
                if not remaining or remaining[0] != first:
                    sys.exit(f"tooltip_sections.txt: [{heading}] starts at {first}, expected {remaining[:1]}")
                later = [k for k in starts[starts.index(first) + 1:]]
                end = remaining.index(later[0]) if later else len(remaining)
                for key in remaining[:end]:
                    members.append((key, tooltip_text(key)))
                remaining = remaining[end:]
            for key in section.get("again", "").split():
                key = "tooltip_" + key
                if key not in keys:
                    sys.exit(f"tooltip_sections.txt: {key} is not a tooltip key")
                members.append((key, tooltip_text(key, " (compact view)")))
        if remaining:
            sys.exit(f"tooltip_sections.txt: keys left without a section: {remaining[:3]}")
        tables[code] = members
    return tables


# ---------------------------------------------------------------------------------------------
# Walkthrough scripts

def parse_value(text):
    try:
        return float(text) if "." in text else int(text)
    except ValueError:
        return text


def parse_action(text):
    words = text.split()
    kind = words[0]
    if kind == "set":
        return {"type": "setValue", "targetId": words[1], "value": parse_value(words[2])}
    if kind == "trigger":
        return {"type": "trigger", "targetId": words[1]}
    if kind == "launch":
        return {"type": "launchView", "props": {"view": words[1]}}
    if kind == "scroll" and words[2] == "intoView":
        return {"type": "scroll", "targetId": words[1],
                "props": {"mode": "intoView", "axis": "y", "alignY": float(words[3])}}
    if kind == "scroll" and words[2] == "position":
        return {"type": "scroll", "targetId": words[1],
                "props": {"mode": "position", "axis": "y", "position": float(words[3])}}
    sys.exit(f"walkthrough: unknown action '{text}'")


def read_script(path, locale, labels):
    header, steps = {}, []
    for line in read_lines(path):
        if ":" in line and "|" not in line:
            name, value = line.split(":", 1)
            header[name.strip()] = value.strip()
            continue
        fields = [f.strip() for f in line.split("|")]
        step_id, spotlight, label, actions, duration = fields[:5]
        step = {"stepId": step_id,
                "description": "",
                "spotlight": [] if spotlight == "-" else [t.strip() for t in spotlight.split(",")],
                "label": label}
        if actions != "-":
            step["actions"] = [parse_action(a.strip()) for a in actions.split(";")]
        step["durationMs"] = int(duration)
        for extra in fields[5:]:
            if extra in ("", "-"):
                continue
            if extra.startswith("pos="):
                step["speechPosition"] = extra[4:]
            elif extra.startswith("wait="):
                target, value = extra[5:].split("==")
                step["waitUntil"] = {"targetId": target, "operator": "==", "value": parse_value(value)}
                step["waitTimeoutMs"] = 4000
            elif extra == "before":
                step["props"] = {"runActionsBeforeSpotlight": True}
            else:
                sys.exit(f"{path.name}: unknown step option '{extra}'")
        step["description"] = describe(step)
        steps.append(step)

    ids = [s["stepId"] for s in steps]
    if len(set(ids)) != len(ids):
        sys.exit(f"{path.name}: step identifiers repeat")

    short_id = header["scriptId"][len("walkthrough_"):]
    for step in steps:
        translations = labels.pop(f"{short_id}/{step['stepId']}", {})
        if step["label"] and sorted(translations) != sorted(LANGUAGES[1:]):
            sys.exit(f"labels.txt: [{short_id}/{step['stepId']}] needs exactly {', '.join(LANGUAGES[1:])}")
        if translations and not step["label"]:
            sys.exit(f"labels.txt: [{short_id}/{step['stepId']}] belongs to a step without text")
        step["translations"] = translations

    def localized(code):
        return {"title": locale[code][header["titleKey"]],
                "description": locale[code][header["descriptionKey"]],
                "steps": {s["stepId"]: s["translations"].get(code, s["label"]) for s in steps if s["label"]}}

    i18n = {code: localized(code) for code in LANGUAGES}
    for step in steps:
        del step["translations"]

    return {"scriptId": header["scriptId"],
            "title": header["title"],
            "titleKey": header["titleKey"],
            "description": locale["en"][header["descriptionKey"]],
            "descriptionKey": header["descriptionKey"],
            "apiVersion": 1,
            "autoRestore": True,
            "requiredViews": [header["view"]],
            "settings": {"overlayMode": "spotlight", "overlayAlpha": 0.5},
            "i18n": i18n,
            "steps": steps}


def describe(step):
    parts = []
    for action in step.get("actions", []):
        if action["type"] == "setValue":
            parts.append(f"set {action['targetId']} to {action['value']}")
        elif action["type"] == "trigger":
            parts.append(f"press {action['targetId']}")
        elif action["type"] == "launchView":
            parts.append(f"switch to the {action['props']['view']} view")
        else:
            parts.append(f"scroll {action['targetId']} into place")
    if step["spotlight"]:
        parts.append("highlight " + ", ".join(step["spotlight"]))
    if "waitUntil" in step:
        parts.append(f"wait for {step['waitUntil']['targetId']}")
    text = "; ".join(parts) or "pause"
    return text[:1].upper() + text[1:]


def scripts(tables):
    locale = {code: dict(members) for code, members in tables.items()}
    labels = read_blocks(SRC / "walkthroughs" / "labels.txt")
    result = {}
    for path in sorted((SRC / "walkthroughs").glob("walkthrough_*.txt")):
        script = read_script(path, locale, labels)
        result[script["scriptId"]] = script
    if labels:
        sys.exit(f"labels.txt: blocks for no step: {sorted(labels)[:3]}")
    return result


MANUAL = OUT / "manual"
PLACEHOLDER = re.compile(r"\{\{([a-z_]+)\}\}")


def manual_pages():
    """One page per language: the template with every {{key}} replaced by that language's text."""
    template = (MANUAL / "source" / "manual.html").read_text(encoding="utf-8")
    texts = read_blocks(MANUAL / "source" / "texts.txt")
    used = set(PLACEHOLDER.findall(template))
    if used != set(texts):
        sys.exit(f"manual texts.txt: keys differ from the page: {sorted(used ^ set(texts))[:5]}")
    pages = {}
    for code in LANGUAGES:
        for key, block in texts.items():
            if not block.get(code):
                sys.exit(f"manual texts.txt: [{key}] has no {code} text")
        pages[code] = PLACEHOLDER.sub(lambda m: html.escape(texts[m.group(1)][code], quote=True), template)
    return pages


# ---------------------------------------------------------------------------------------------

def outputs():
    files = {}
    tables = locale_tables()
    for code, members in tables.items():
        files[OUT / "locales" / f"{code}.json"] = write_members(members) + "\r\n"
    for code, members in tooltip_tables().items():
        files[OUT / "tooltips" / f"tooltips_{code}.json"] = write_members(members) + "\r\n"
    for script_id, script in scripts(tables).items():
        files[OUT / "walkthroughs" / f"{script_id}.json"] = dump(script)
    for code, page in manual_pages().items():
        files[MANUAL / f"Crossfeed_UserManual_{code}_Embed.html"] = page
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare only; exit 1 on a difference")
    args = parser.parse_args()

    stale = []
    for path, text in outputs().items():
        data = text.encode("utf-8")
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.relative_to(ROOT))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            if not path.exists() or path.read_bytes() != data:
                path.write_bytes(data)
                print(f"wrote {path.relative_to(ROOT)}")
    if stale:
        print("Generated resources differ from their sources; run scripts/generate_resources.py:")
        for path in stale:
            print(f"  {path}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
