#!/bin/sh
# A writer's preview: --play starts straight at a line of a story tree on disk, and --watch shows
# a line edited there without a restart.
#   preview_watch.sh CLIENT GAMEDATA CONTENT SCRIPT WORK
set -u
client=$1 gamedata=$2 content=$3 script=$4 work=$5
rm -rf "$work" && mkdir -p "$work" && cp -r "$gamedata" "$work/story" || exit 1
cat > "$work/story/Story/ZZ_PREVIEW.story" <<'STORY'
side 299 scene 99 about "미리 보기 시험" price 1 unlock story 100

@bg STUDIO
첫 줄입니다.
둘째 줄입니다.
셋째 줄입니다.
STORY
"$client" --headless --data-dir "$work/data" --content-root "$content" --screenshot-dir "$work" \
    --play 299:2 --story "$work/story" --watch --input-script "$script" > "$work/client.log" 2>&1 &
pid=$!
# The line is on screen: edit it on disk (polled, at most two minutes).
i=0
while [ ! -e "$work/before-edit.png" ]; do
    if ! kill -0 $pid 2>/dev/null || [ $i -ge 1200 ]; then
        kill $pid 2>/dev/null
        cat "$work/client.log"
        echo "the preview never showed line 2 of direction 299"
        exit 1
    fi
    i=$((i + 1))
    sleep 0.1
done
sed -i 's/^둘째 줄입니다\.$/고쳐 쓴 둘째 줄입니다./' "$work/story/Story/ZZ_PREVIEW.story"
wait $pid
rc=$?
cat "$work/client.log"
[ $rc -eq 0 ] || { echo "the client exited with $rc"; exit 1; }
[ -e "$work/after-edit.png" ] || { echo "the edited line was never shown"; exit 1; }
grep -q "story files changed" "$work/client.log" || { echo "the client did not reload the story"; exit 1; }
rm -rf "$work"
