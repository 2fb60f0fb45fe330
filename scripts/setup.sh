#!/usr/bin/env bash
# Installs what the tests need and a fresh machine lacks: the Debian packages
# (with apt-get, when run as root; otherwise it prints the one command to run
# and fails) and the browser tests' node modules (npm ci in tests/browser,
# when they are missing or differ from package-lock.json). Does nothing when
# all is in place. scripts/test.sh and .ci/run start with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++ libgtest-dev googletest chromium firefox-esr
          g++-mingw-w64-x86-64 wine64 groff-base python3 zip unzip man-db)
need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q " installed$" ||
    need+=("$pkg")
done
# Node.js may come from another package source with npm built in, which
# Debian's npm package conflicts with: Debian's packages are taken only when
# the commands are missing.
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)

if [ "${#need[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing Debian packages: ${need[*]}; install them with" >&2
    echo "  sudo sh -c 'apt-get update && apt-get install -y --no-install-recommends ${need[*]}'" >&2
    exit 1
  fi
  echo "== installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# npm records what it installed in node_modules/.package-lock.json: the
# modules are current when it lists the same packages, at the same versions
# and with the same checksums, as package-lock.json, and each is there.
browser="$root/tests/browser"
if ! (cd "$browser" && node -e '
  const fs = require("fs");
  const read = (f) => JSON.parse(fs.readFileSync(f, "utf8")).packages || {};
  const want = read("package-lock.json");
  const have = read("node_modules/.package-lock.json");
  const names = (p) => Object.keys(p).filter((k) => k !== "").sort();
  const same = names(want).join("\n") === names(have).join("\n") &&
      names(want).every((k) => want[k].version === have[k].version &&
                               want[k].integrity === have[k].integrity &&
                               fs.existsSync(k));
  process.exit(same ? 0 : 1);
' 2>/dev/null); then
  echo "== npm ci in tests/browser"
  # The tests drive Debian's browsers: puppeteer must not fetch one of its own.
  (cd "$browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
