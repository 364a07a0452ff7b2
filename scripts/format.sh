#!/usr/bin/env bash
# Formats every C++ file of the project in place with .clang-format (the test command checks it).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' | xargs -0 clang-format-14 -i
