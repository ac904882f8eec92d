#!/usr/bin/env bash
# The Ansible module against two virtual printers on localhost: the first run changes both, the second
# changes nothing, and a check-mode run with another profile reports a change but writes nothing.
#   playbook-test.sh PRTSIM PRTUTIL FILES_DIR MODULE_DIR
set -euo pipefail
PRTSIM=$1 PRTUTIL=$2 FILES=$3 MODULES=$(cd "$4" && pwd)
WORK=$(mktemp -d)
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"; }
trap cleanup EXIT

ports=()
for i in 1 2; do
    "$PRTSIM" --model GB53 --listen 127.0.0.1:0 > "$WORK/sim$i.out" 2>/dev/null &
    PIDS+=($!)
    for _ in $(seq 100); do grep -q listening "$WORK/sim$i.out" && break; sleep 0.05; done
    ports+=("$(sed -n 's/^listening .*:\([0-9]*\)$/\1/p' "$WORK/sim$i.out")")
done
util() { "$PRTUTIL" --files-dir "$FILES" --model GB53 --port "NET,127.0.0.1:$1" "${@:2}"; }

util "${ports[0]}" params save "$WORK/shop.ini" 2>/dev/null
sed 's/^serial.baud=.*/serial.baud=4800/' "$WORK/shop.ini" > "$WORK/site.ini"
sed 's/^serial.baud=.*/serial.baud=19200/' "$WORK/shop.ini" > "$WORK/other.ini"

cat > "$WORK/play.yml" <<YAML
- hosts: localhost
  gather_facts: false
  tasks:
    - printer_params:
        profile: "{{ profile }}"
        model: GB53
        port: "NET,127.0.0.1:{{ item }}"
        files_dir: "$FILES"
        prtutil: "$PRTUTIL"
      loop: [${ports[0]}, ${ports[1]}]
YAML
play() {
    ANSIBLE_LIBRARY="$MODULES" ANSIBLE_LOCALHOST_WARNING=false ANSIBLE_INVENTORY_UNPARSED_WARNING=false \
        ANSIBLE_NOCOLOR=1 ansible-playbook -i localhost, -c local "$WORK/play.yml" "$@" | tee -a "$WORK/plays.log"
}
# The recap's count of changed tasks ("localhost : ok=1 changed=1 …").
changed() { sed -n 's/^localhost *:.* changed=\([0-9]*\).*/\1/p'; }
baud() { util "$1" params get serial.baud 2>/dev/null; }

first=$(play -e profile="$WORK/site.ini" | changed)
second=$(play -e profile="$WORK/site.ini" | changed)
check=$(play --check -e profile="$WORK/other.ini" | changed)
echo "first run changed: $first, second run changed: $second, check mode changed: $check"
echo "printers after check mode: $(baud "${ports[0]}") $(baud "${ports[1]}")"
[[ $first == 1 && $second == 0 && $check == 1 ]] || { cat "$WORK/plays.log"; exit 1; }
[[ $(baud "${ports[0]}") == 4800 && $(baud "${ports[1]}") == 4800 ]]
echo "ok"
