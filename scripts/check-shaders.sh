#!/usr/bin/env bash
# Validates every shader stage of engine/render/shaders with glslangValidator (glslang-tools),
# once for desktop OpenGL (GLSL 3.30 core) and once for OpenGL ES 3.0 (GLSL ES 3.00), in every
# variant its #if switches allow, exactly as the renderer puts them together: the profile's
# header, the variant defines, then the stage. Run by the test suite; prints one line per fault.
set -euo pipefail
shaders="${1:-$(dirname "$0")/../engine/render/shaders}"
if ! command -v glslangValidator >/dev/null; then
  echo "check-shaders: glslangValidator is missing; install glslang-tools (bash scripts/setup.sh)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 checked=0
for stage in "$shaders"/*.vert "$shaders"/*.frag; do
  name=${stage##*/}
  # The switches a stage tests with "#if NAME"; each is built as 0 and as 1.
  mapfile -t switches < <(grep -oE '^\s*#\s*if\s+[A-Z_][A-Z0-9_]*\s*$' "$stage" | awk '{print $NF}' | sort -u)
  variants=$((1 << ${#switches[@]}))
  for profile in gl es; do
    for ((v = 0; v < variants; v++)); do
      file="$work/$profile-$v-$name"
      cat "$shaders/Profile.$profile.glsl" >"$file"
      label="$name ($profile"
      for i in "${!switches[@]}"; do
        bit=$(((v >> i) & 1))
        echo "#define ${switches[$i]} $bit" >>"$file"
        label+=" ${switches[$i]}=$bit"
      done
      label+=")"
      cat "$stage" >>"$file"
      checked=$((checked + 1))
      if ! out=$(glslangValidator "$file" 2>&1); then
        echo "check-shaders: $label does not validate:"
        echo "$out" | grep -v "^$file\$" | sed 's/^/  /'
        failed=$((failed + 1))
      fi
    done
  done
done
if [ "$failed" -ne 0 ]; then
  echo "check-shaders: $failed of $checked stage builds fail"
  exit 1
fi
echo "check-shaders: $checked stage builds validate for GLSL 3.30 core and GLSL ES 3.00"
