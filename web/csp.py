"""Pins the page's one inline script in its content security policy: 'unsafe-inline' for
scripts becomes the script's own SHA-256, so that no other script can run in the page.
   python3 csp.py PAGE.html"""
import base64
import hashlib
import re
import sys

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    page = f.read()
scripts = re.findall(r"<script>(.*?)</script>", page, re.S)
if len(scripts) != 1:
    sys.exit(f"{path}: {len(scripts)} inline scripts, not one")
digest = base64.b64encode(hashlib.sha256(scripts[0].encode("utf-8")).digest()).decode()
policy = "script-src 'unsafe-inline'"
if page.count(policy) != 1:
    sys.exit(f"{path}: no policy of {policy} to pin")
with open(path, "w", encoding="utf-8") as f:
    f.write(page.replace(policy, f"script-src 'sha256-{digest}'"))
