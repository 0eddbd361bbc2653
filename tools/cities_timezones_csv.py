#!/usr/bin/env python3
"""Makes resources/data/cities-timezones.csv, the city table the time-zone
database is built from (tools/gen_timezone_db.cpp turns it into SQLite at
build time).

Source: the npm package city-timezones 1.3.4 (MIT, see
resources/data/cities-timezones.LICENSE). It was fetched once, by hand:

    cd /tmp && npm pack city-timezones@1.3.4 && tar xzf city-timezones-1.3.4.tgz
    python3 tools/cities_timezones_csv.py /tmp/package/data/cityMap.json \
        > resources/data/cities-timezones.csv

Nothing fetches it again: the CSV is committed and the build reads only it.

Columns: city,iso2,lat,lng,pop,timezone. Rows without a zone (research
stations) are left out. One correction: the package gives the Xinjiang zone
to some cities of Tibet, Gansu and Guangdong; outside Xinjiang, China keeps
Beijing time, so those rows get "Asia/Shanghai". Rows are sorted by population, largest first, then
by name, latitude and longitude, so the file is the same on every run and
the first row near a place is the nearest large city.
"""
import csv
import json
import sys


XINJIANG_ZONES = ("Asia/Urumqi", "Asia/Kashgar")


def population(value):
    try:
        return int(round(float(value)))
    except (TypeError, ValueError):
        return 0


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: cities_timezones_csv.py path/to/cityMap.json > cities-timezones.csv\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        cities = json.load(f)
    rows = []
    for c in cities:
        zone = c.get("timezone")
        if not zone:
            continue
        if c.get("iso2") == "CN" and zone in XINJIANG_ZONES and c.get("province") != "Xinjiang Uygur":
            zone = "Asia/Shanghai"
        try:
            lat = float(c["lat"])
            lng = float(c["lng"])
        except (KeyError, TypeError, ValueError):
            continue
        rows.append((c.get("city") or "", c.get("iso2") or "", lat, lng, population(c.get("pop")), zone))
    rows.sort(key=lambda r: (-r[4], r[0], r[2], r[3]))
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["city", "iso2", "lat", "lng", "pop", "timezone"])
    for city, iso2, lat, lng, pop, zone in rows:
        out.writerow([city, iso2, "%.5f" % lat, "%.5f" % lng, pop, zone])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
