#!/usr/bin/env bash
# `make run`'s release configuration, made in a fresh build folder the way `make run` makes it,
# holds one program, rhserver, with its data (and the tools the build runs to make that data),
# and no test, benchmark or fuzz program. The targets are read from CMake's file interface (its
# code model), so a test program added later under any name is caught too.
#   releasebuild_test.sh SOURCE_FOLDER
set -u
source_folder=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

# The configuration only, without the package check (-o deps) and outside any calling make.
unset MAKEFLAGS MFLAGS MAKELEVEL
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/codemodel-v2"
if ! make --no-print-directory -C "$source_folder" -o deps configure-release \
        RELEASE_DIR="$build" > "$build/configure.out" 2>&1; then
    echo "FAIL: the release configuration failed"
    cat "$build/configure.out"
    exit 1
fi

python3 - "$build" <<'EOF'
import glob, json, os, sys
build = sys.argv[1]
reply = os.path.join(build, ".cmake", "api", "v1", "reply")
index = json.load(open(sorted(glob.glob(os.path.join(reply, "index-*.json")))[-1]))
codemodel = index["reply"]["codemodel-v2"]["jsonFile"]
model = json.load(open(os.path.join(reply, codemodel)))
programs, data = [], []
for target in model["configurations"][0]["targets"]:
    detail = json.load(open(os.path.join(reply, target["jsonFile"])))
    if detail["type"] == "EXECUTABLE":
        programs.append(detail["name"])
    elif detail["type"] == "UTILITY":
        data.append(detail["name"])
# Tools that the build runs to make the program's data; they are not shipped.
build_tools = {"rh_tonefile"}
programs = [name for name in programs if name not in build_tools]
failed = False
if sorted(programs) != ["rhserver"]:
    print("FAIL: the release build makes these programs:", sorted(programs))
    failed = True
for needed in ("rh_blank_database", "rh_web_root", "rh_help_sounds"):
    if needed not in data:
        print("FAIL: the release build lacks", needed, "among", sorted(data))
        failed = True
if failed:
    sys.exit(1)
print("release build: programs %s, data %s" % (sorted(programs), sorted(data)))
EOF
