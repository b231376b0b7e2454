# shellcheck shell=bash
# Sourced by the offscreen benchmarks: `play_script FRAMES` prints the runner script of a timed
# game as a player starts it: the menu (60 frames), its play button, the item screen (60), its
# start button, then FRAMES frames of play with a throw every half second (a whole game is about
# 5,600 frames; past it the summary stays up).
play_script() {
  local play=$1 done=0
  echo '{"cmd":"tick","frames":60}'
  echo '{"cmd":"touch","phase":"began","x":176,"y":200}'
  echo '{"cmd":"touch","phase":"ended","x":176,"y":200}'
  echo '{"cmd":"tick","frames":60}'
  echo '{"cmd":"touch","phase":"began","x":454,"y":54}'
  echo '{"cmd":"touch","phase":"ended","x":454,"y":54}'
  while [ "$done" -lt "$play" ]; do
    echo '{"cmd":"touch","phase":"began","x":256,"y":110}'
    echo '{"cmd":"tick","frames":2}'
    echo '{"cmd":"touch","phase":"ended","x":256,"y":110}'
    echo '{"cmd":"tick","frames":28}'
    done=$((done + 30))
  done
}
