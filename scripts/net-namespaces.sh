# Sourced by scripts/net-faults and scripts/net-latency: two network namespaces of our own, nf-host
# (10.221.0.1) and nf-guest (10.221.0.2), joined through a third, nf-wire, in which a switch and a
# wire filter delay the link; packets are lost at each side's input by nftables, and a whole
# outage is a rule that drops everything for a while. Needs root; everything exists only while the
# script runs (the caller's EXIT trap calls net_cleanup).
#
#   net_link WORK_DIR DELAY_MS JITTER_MS LOSS_PERCENT
#   net_outage SECONDS            (both directions dropped, then the link is back)

net_tools() {
  for tool in nft vde_switch wirefilter ping; do
    command -v "$tool" >/dev/null || {
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nftables vde-switch \
        vde-wirefilter iputils-ping >/dev/null
      break
    }
  done
}

net_cleanup() {
  [ -n "${net_work:-}" ] || return 0
  [ -f "$net_work/wirefilter.pid" ] && kill -- -"$(cat "$net_work/wirefilter.pid")" 2>/dev/null || true
  [ -f "$net_work/switch.pid" ] && kill "$(cat "$net_work/switch.pid")" 2>/dev/null || true
  for ns in nf-host nf-guest nf-wire; do ip netns del "$ns" 2>/dev/null || true; done
}

net_link() {
  net_work="$1"
  local delay="$2" jitter="$3" loss="$4"
  for ns in nf-host nf-guest nf-wire; do ip netns add "$ns"; done
  local in_wire="ip netns exec nf-wire"
  # host h0 -- h1 [bridge brA with tap tA] -- switch -- wirefilter -- [tap tB with bridge brB] g1 -- g0 guest
  ip link add h0 netns nf-host type veth peer name h1 netns nf-wire
  ip link add g0 netns nf-guest type veth peer name g1 netns nf-wire
  $in_wire ip tuntap add dev tA mode tap
  $in_wire ip tuntap add dev tB mode tap
  $in_wire ip link add brA type bridge
  $in_wire ip link add brB type bridge
  for link in h1 tA; do $in_wire ip link set "$link" master brA; done
  for link in g1 tB; do $in_wire ip link set "$link" master brB; done
  for link in h1 g1 tA tB brA brB lo; do $in_wire ip link set "$link" up; done
  ip netns exec nf-host ip addr add 10.221.0.1/24 dev h0
  ip netns exec nf-guest ip addr add 10.221.0.2/24 dev g0
  for side in host guest; do
    ip netns exec "nf-$side" ip link set lo up
    ip netns exec "nf-$side" ip link set "${side:0:1}0" up
  done
  # Static neighbours: no address resolution across the delayed link.
  local host_mac guest_mac
  host_mac="$(ip netns exec nf-host cat /sys/class/net/h0/address)"
  guest_mac="$(ip netns exec nf-guest cat /sys/class/net/g0/address)"
  ip netns exec nf-host ip neigh add 10.221.0.2 lladdr "$guest_mac" dev h0 nud permanent
  ip netns exec nf-guest ip neigh add 10.221.0.1 lladdr "$host_mac" dev g0 nud permanent
  if [ "$delay" -gt 0 ] || [ "$jitter" -gt 0 ]; then
    $in_wire vde_switch --daemon --hub --tap tA --sock "$net_work/switch" --pidfile "$net_work/switch.pid" </dev/null \
      >"$net_work/switch.log" 2>&1
    $in_wire setsid -f sh -c "echo \$\$ > '$net_work/wirefilter.pid'; sleep infinity | wirefilter -v '$net_work/switch:tap://tB' -d '$delay+$jitter'" \
      </dev/null >"$net_work/wirefilter.log" 2>&1
  else
    # No delay: one bridge for both.
    $in_wire ip link set g1 master brA
  fi
  for side in host guest; do
    ip netns exec "nf-$side" nft -f - <<NFT
table inet pairfall_link {
  chain input {
    type filter hook input priority 0;
    numgen random mod 100 < $loss drop
  }
}
NFT
  done
  sleep 1
  echo "round trip between the namespaces:"
  ip netns exec nf-host ping -c 10 -i 0.2 -q 10.221.0.2 | tail -1
}

net_outage() {
  for side in host guest; do
    ip netns exec "nf-$side" nft add table inet pairfall_outage
    ip netns exec "nf-$side" nft add chain inet pairfall_outage input '{ type filter hook input priority -10; }'
    ip netns exec "nf-$side" nft add rule inet pairfall_outage input udp dport != 0 drop
  done
  sleep "$1"
  for side in host guest; do ip netns exec "nf-$side" nft delete table inet pairfall_outage; done
}
