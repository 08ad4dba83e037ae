#!/usr/bin/env bash
# The join of a capture split in parts, run once every part has succeeded (capture_submit.sh
# submits it with afterok on the parts' array). Arguments: intro_capture, the parts folder, the
# video.
set -u
unset DISPLAY
echo "joining $2 into $3 on $(hostname), $(date -u '+%F %T') UTC"
exec "$1" --join "$2" "$3"
