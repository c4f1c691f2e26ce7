#!/usr/bin/env python3
"""Resolves the grants of config/acl into the flat tables the shell decides by.

Reads every plugin catalogue in <acl>/plugins/*.json and every grant in
<acl>/grants/*.json, expands the grants' permission sets for one target
platform and writes a C++ source that defines
tindral::config::resolved_access_rules(). The output is rewritten only when
its text changes, so an unchanged catalogue costs no rebuild.
"""

import argparse
import glob
import json
import os
import sys

PLATFORMS = ("linux", "windows")
DEFAULT_FUNCTION = "resolved_access_rules"


class AclError(Exception):
    pass


def load_catalogue(acl_dir):
    catalogue = {}
    for path in sorted(glob.glob(os.path.join(acl_dir, "plugins", "*.json"))):
        with open(path, encoding="utf-8") as f:
            entry = json.load(f)
        key = entry["key"]
        if key in catalogue:
            raise AclError(f"{path}: catalogue key {key!r} defined twice")
        ids = [p["identifier"] for p in entry["permissions"]] + [s["identifier"] for s in entry["permission_sets"]]
        if len(ids) != len(set(ids)) or "default" in ids:
            raise AclError(f"{path}: identifiers of {key!r} are not unique")
        catalogue[key] = entry
    return catalogue


def plugin_name(key):
    return key[len("core:"):] if key.startswith("core:") else key


class Resolver:
    def __init__(self, catalogue, platform):
        self.catalogue = catalogue
        self.platform = platform

    def lookup(self, key, identifier):
        entry = self.catalogue.get(key)
        if entry is None:
            raise AclError(f"unknown catalogue key {key!r}")
        if identifier == "default":
            return "set", entry["default_permission"]
        for s in entry["permission_sets"]:
            if s["identifier"] == identifier:
                return "set", s
        for p in entry["permissions"]:
            if p["identifier"] == identifier:
                return "permission", p
        raise AclError(f"{key!r} has no permission or set {identifier!r}")

    def split(self, member, owner):
        # "key:identifier" names another plugin's permission; the identifier
        # itself never holds a colon, the key may ("core:window").
        if ":" in member:
            key, identifier = member.rsplit(":", 1)
            return key, identifier
        if owner is None:
            # A grant's bare name is a catalogue key's default set.
            return member, "default"
        return owner, member

    def expand(self, member, owner, out, seen, stack):
        key, identifier = self.split(member, owner)
        kind, item = self.lookup(key, identifier)
        if kind == "permission":
            if (key, identifier) not in seen:
                seen.add((key, identifier))
                out.append((key, item))
            return
        if (key, identifier) in stack:
            raise AclError(f"set {key}:{identifier} contains itself")
        stack.append((key, identifier))
        for m in item["permissions"]:
            self.expand(m, key, out, seen, stack)
        stack.pop()

    def reached(self, grant):
        out, seen = [], set()
        for member in grant["permissions"]:
            self.expand(member, None, out, seen, [])
        return out


def entry_of(grant):
    return {
        "local": bool(grant.get("local", True)),
        "remote_urls": list(grant.get("remote", {}).get("urls", [])),
        "windows": list(grant.get("windows", [])),
        "webviews": list(grant.get("webviews", [])),
    }


def resolve(catalogue, grants, platform):
    resolver = Resolver(catalogue, platform)
    tables = {"grants": {}, "refusals": {}, "plugin_scopes": {}}
    for grant in grants:
        entry = entry_of(grant)
        for key, perm in resolver.reached(grant):
            limits = perm.get("platforms")
            if limits is not None and platform not in limits:
                continue
            name = plugin_name(key)
            for cmd in perm["commands"]["allow"]:
                tables["grants"].setdefault(f"plugin:{name}|{cmd}", []).append(entry)
            for cmd in perm["commands"]["deny"]:
                tables["refusals"].setdefault(f"plugin:{name}|{cmd}", []).append(entry)
            scope = perm.get("scope")
            if scope:
                target = tables["plugin_scopes"].setdefault(name, {"allow": [], "deny": []})
                target["allow"].extend(scope.get("allow", []))
                target["deny"].extend(scope.get("deny", []))
    return tables


def cpp_string(text):
    out = ['"']
    for ch in text.encode("utf-8"):
        c = chr(ch)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= ch < 0x7F and c != "?":
            out.append(c)
        else:
            out.append(f'\\{ch:03o}')
    out.append('"')
    return "".join(out)


def cpp_list(items):
    return "{" + ", ".join(cpp_string(i) for i in items) + "}"


def cpp_entries(entries):
    parts = []
    for e in entries:
        ctx = "shell::GrantEntry::Context::kLocal" if e["local"] else "shell::GrantEntry::Context::kRemote"
        parts.append(f"entry({ctx}, {cpp_list(e['remote_urls'])}, {cpp_list(e['windows'])}, {cpp_list(e['webviews'])})")
    return "{" + ", ".join(parts) + "}"


def cpp_scope_values(values):
    return "{" + ", ".join(f"nlohmann::json::parse({cpp_string(json.dumps(v, separators=(',', ':')))})" for v in values) + "}"


def chunks(text, size=2000):
    # Long literals are split: some compilers cap one string literal's length.
    return [text[i:i + size] for i in range(0, len(text), size)] or [""]


def render(tables, catalogue, platform, function):
    if function == DEFAULT_FUNCTION:
        head = ['#include "config/acl/resolved_access_rules.h"']
    else:
        head = ['#include "shell/access_rules.h"', "", "namespace tindral::config {",
                f"shell::AccessRules {function}();", "}  // namespace tindral::config"]
    lines = [
        f"// Generated by tools/resolve_grants.py for {platform} from config/acl. Do not edit.",
        *head,
        "",
        "#include <string>",
        "#include <utility>",
        "",
        "namespace tindral::config {",
        "namespace {",
        "",
        "shell::GrantEntry entry(shell::GrantEntry::Context context, std::vector<std::string> urls,",
        "                        std::vector<std::string> windows, std::vector<std::string> webviews) {",
        "  shell::GrantEntry e;",
        "  e.context = context;",
        "  e.remote_url_patterns = std::move(urls);",
        "  e.window_patterns = std::move(windows);",
        "  e.webview_patterns = std::move(webviews);",
        "  return e;",
        "}",
        "",
        "const char* const kCatalogue[] = {",
    ]
    compact = json.dumps({k: catalogue[k] for k in sorted(catalogue)}, separators=(",", ":"), ensure_ascii=False)
    for piece in chunks(compact):
        lines.append("    " + cpp_string(piece) + ",")
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        f"shell::AccessRules {function}() {{",
        "  shell::AccessRules rules;",
    ]
    for table in ("grants", "refusals"):
        for key in sorted(tables[table]):
            lines.append(f"  rules.{table}[{cpp_string(key)}] = {cpp_entries(tables[table][key])};")
    for name in sorted(tables["plugin_scopes"]):
        scope = tables["plugin_scopes"][name]
        lines.append(f"  rules.plugin_scopes[{cpp_string(name)}].allow = {cpp_scope_values(scope['allow'])};")
        lines.append(f"  rules.plugin_scopes[{cpp_string(name)}].deny = {cpp_scope_values(scope['deny'])};")
    lines += [
        "  rules.check_own_commands = false;",
        "  std::string catalogue;",
        "  for (const char* piece : kCatalogue) catalogue += piece;",
        "  rules.permission_catalogue = nlohmann::json::parse(catalogue);",
        "  return rules;",
        "}",
        "",
        "}  // namespace tindral::config",
        "",
    ]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--acl", required=True, help="the config/acl folder")
    ap.add_argument("--platform", required=True, choices=PLATFORMS)
    ap.add_argument("--out", required=True)
    ap.add_argument("--function", default=DEFAULT_FUNCTION, help="name of the generated function")
    ap.add_argument("--json", help="also write the resolved tables as JSON here")
    args = ap.parse_args()
    try:
        catalogue = load_catalogue(args.acl)
        grants = []
        for path in sorted(glob.glob(os.path.join(args.acl, "grants", "*.json"))):
            with open(path, encoding="utf-8") as f:
                grants.append(json.load(f))
        tables = resolve(catalogue, grants, args.platform)
    except (AclError, KeyError, ValueError) as e:
        print(f"resolve_grants: {e}", file=sys.stderr)
        return 1
    text = render(tables, catalogue, args.platform, args.function)
    old = None
    if os.path.exists(args.out):
        with open(args.out, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w", encoding="utf-8") as f:
            f.write(text)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(tables, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
