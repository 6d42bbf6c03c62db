#!/usr/bin/env bash
# Download throughput under Wine: the downloader's DownloadFile ("ours"), a
# minimal WinHTTP client ("minimal"), the same client asking what has arrived
# before every read as ours does ("query"), and the host's curl fetch the same
# file over loopback HTTPS from scripts/https-server.py, in turn, for two
# sizes. Every download runs in a process of its own; the Windows clients
# report their peak working set and CPU time, curl its maximum resident size.
#   scripts/bench-download.sh [runs of each, default 3] [sizes in MB, default "200 50"]
# Figures are recorded in docs/benchmarks/download.md.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
work=$repo/build/bench-download

if [ "${1:-}" = --inside ]; then  # inside the Wine session: the measured runs
  runs=$2 sizes=$3 port=$4
  for mb in $sizes; do
    url=https://localhost:$port/bytes/$((mb * 1000000))
    for ((run = 1; run <= runs; run++)); do
      for client in ours minimal query; do
        wine "$repo/build/windows/bench/download_bench.exe" "$client" "$url" "Z:$work/$client.bin" | tr -d '\r'
      done
      /usr/bin/time -f '%M' -o "$work/curl.rss" curl -sS --cacert "$work/state/ca/ca.crt" -o "$work/curl.bin" \
        -w '%{size_download} %{time_total}\n' "$url" >"$work/curl.out"
      read -r bytes seconds <"$work/curl.out"
      awk -v b="$bytes" -v s="$seconds" -v k="$(cat "$work/curl.rss")" \
        'BEGIN { printf "curl %d bytes %.3f s %.1f MB/s peak %d KiB\n", b, s, b / s / 1e6, k }'
    done
  done
  exit 0
fi

runs=${1:-3}
sizes=${2:-200 50}
bash scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j2 --target download_bench >/dev/null
rm -rf "$work" && mkdir -p "$work"
python3 scripts/https-server.py start "$work/state"
trap 'python3 scripts/https-server.py stop "$work/state"; rm -f "$work"/*.bin' EXIT
read -r port _ <"$work/state/ports"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
scripts/with-wine.sh -- bash "$0" --inside "$runs" "$sizes" "$port" | tee "$work/results.txt"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
# Medians per client and size, and the ratios to the minimal client.
awk '/^(ours|minimal|query|curl) [0-9]+ bytes/ { key = $1 " " $2; n[key]++; mbs[key, n[key]] = $6; peak[key, n[key]] = $9
                                               cpu[key, n[key]] = $1 == "curl" ? 0 : $12 }
     function median(a, key, count,   i, j, t, v) {
       for (i = 1; i <= count; i++) v[i] = a[key, i]
       for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
       return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2 }
     END { for (key in n) { split(key, k, " "); m[key] = median(mbs, key, n[key]); p[key] = median(peak, key, n[key])
                            c[key] = median(cpu, key, n[key]) }
           for (key in n) { split(key, k, " "); base = m["minimal " k[2]]
             printf "%-8s %10d bytes: median %7.1f MB/s (%.2fx minimal), peak %d KiB", k[1], k[2], m[key], m[key] / base, p[key]
             if (k[1] != "curl") printf ", cpu %.3f s (%.2fx minimal)", c[key], c[key] / c["minimal " k[2]]
             printf "\n" } }' \
  "$work/results.txt" | sort -k2,2n -k1,1
