#!/usr/bin/env python3
# Writes the English of english.py into vantorel_en.ts (after lupdate has added new texts).
# Texts that are the same in both languages (names, numbers, English captions) stay as they are.
import os, re, sys
sys.path.insert(0, os.path.dirname(__file__))
from english import ENGLISH, NUMERUS

path = os.path.join(os.path.dirname(__file__), "vantorel_en.ts")
ts = open(path, encoding="utf-8").read()

def fill(match):
    source, rest = match.group(1), match.group(2)
    numerus = 'numerus="yes"' in match.group(0)
    if numerus and source in NUMERUS:
        forms = "".join(f"\n            <numerusform>{f}</numerusform>" for f in NUMERUS[source])
        translation = f"<translation>{forms}\n        </translation>"
    elif source in ENGLISH:
        translation = f"<translation>{ENGLISH[source]}</translation>"
    else:
        return match.group(0)
    return re.sub(r"<translation[^>]*>.*?</translation>|<translation[^>]*/>", lambda _: translation, match.group(0), flags=re.S)

ts = re.sub(r"<message[^>]*>\s*<source>(.*?)</source>(.*?)</message>", fill, ts, flags=re.S)
open(path, "w", encoding="utf-8").write(ts)
# What is left untranslated shows as written: say so for texts that look Polish.
missing = []
for message in re.findall(r"<message[^>]*>.*?</message>", ts, re.S):
    source = re.search(r"<source>(.*?)</source>", message, re.S).group(1)
    if 'type="unfinished"' in message and re.search(r"[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]", source):
        missing.append(source)
if missing:
    print("still Polish:", missing)
