#!/bin/sh
# The route bot on a copy of the sample broken on purpose: a choice that leads on to a direction
# no table has, and a picture missing from the art. Each breaks its route at run time, and the
# bot names the route and the story line.
#   botplay_broken.sh PACK CLIENT SERVER GAMEDATA ART WORK
set -u
pack=$1 client=$2 server=$3 gamedata=$4 art=$5 work=$6
rm -rf "$work" && mkdir -p "$work"
cp -r "$gamedata" "$work/story" && cp -r "$art" "$work/art" || exit 1

# The first plain option of the story leads on to direction 9999.
file=$(grep -l '^option [0-9]* "[^"]*"$' "$work"/story/Story/*.story | head -n 1)
[ -n "$file" ] || { echo "no plain option to break"; exit 1; }
line=$(grep -n '^option [0-9]* "[^"]*"$' "$file" | head -n 1 | cut -d: -f1)
sed -i "${line}s/\$/ next 9999/" "$file"
dead=$("$pack" routes "$work/story" | sed -n 's/^route \([0-9]*\): LEADS NOWHERE.*/\1/p' | head -n 1)
[ -n "$dead" ] || { echo "routes lists no route that leads nowhere"; exit 1; }

play() {
    "$pack" botplay "$1" --art "$2" --client "$client" --server "$server" --work "$work/play" --route "$3" > "$work/out.txt" 2>&1
    rc=$?
    cat "$work/out.txt"
    [ $rc -eq 1 ] || { echo "botplay exited with $rc, not 1"; exit 1; }
}
play "$work/story" "$art" "$dead"
grep -q "^route $dead FAILED: after line [0-9]* of direction [0-9]*: nightmark: input script line [0-9]* (until-line 9999 1" "$work/out.txt" ||
    { echo "the dead end is not named at its route and line"; exit 1; }

# The prologue's first background is in no package.
bg=$(grep -h -m1 '^@bg ' "$gamedata"/Story/EP_00.story | cut -d' ' -f2)
rm "$work/art/BG/$bg.png" || exit 1
play "$gamedata" "$work/art" 1
grep -q "^route 1 FAILED: the picture Textures/BG/$bg.png is in no package; line [0-9]* of direction [0-9]* asks for it at Story/EP_00.story:[0-9]*" "$work/out.txt" ||
    { echo "the missing picture is not named at its route and line"; exit 1; }
rm -rf "$work"
