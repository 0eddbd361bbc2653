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
stations) are left out. Corrections (see `corrected`):
- the package gives the Xinjiang zone to some cities of Tibet, Gansu and
  Guangdong; outside Xinjiang, China keeps Beijing time, so those rows get
  "Asia/Shanghai";
- rows whose zone is another country's and not the place's own get the
  place's zone (ZONE_FIXES), rows whose country code names the neighbour
  across a border get the place's country (COUNTRY_FIXES);
- the Navajo Nation keeps daylight saving time inside Arizona, which does
  not: four of its towns are added (ADDED) so that its places are not given
  the zone of the nearest Arizona town.
Zone names stay as the package has them; the database generator turns
aliases into canonical zones with the zone data of the build machine.
Rows are sorted by population, largest first, then by name, latitude and
longitude, so the file is the same on every run.
"""
import csv
import json
import sys


XINJIANG_ZONES = ("Asia/Urumqi", "Asia/Kashgar")

# (city, iso2, zone as given) -> the zone of the place.
ZONE_FIXES = {
    ("Ciudad Juárez", "MX", "America/Ojinaga"): "America/Ciudad_Juarez",  # Chihuahua's western border strip
    ("Ascension", "MX", "America/Ojinaga"): "America/Ciudad_Juarez",
    ("Cobija", "BO", "America/Rio_Branco"): "America/La_Paz",
    ("Puerto Heath", "BO", "America/Lima"): "America/La_Paz",
    ("Guajara-Miram", "BR", "America/La_Paz"): "America/Porto_Velho",
    ("Mbamba Bay", "TZ", "Africa/Blantyre"): "Africa/Dar_es_Salaam",
    ("Windsor", "CA", "America/Detroit"): "America/Toronto",
    ("Winslow", "US", "America/Denver"): "America/Phoenix",  # just outside the Navajo Nation
}

# (city, iso2) -> the country the place lies in.
COUNTRY_FIXES = {
    ("Passau", "AT"): "DE",
    ("Kapan", "AZ"): "AM",
    ("Ebebiyin", "GA"): "GQ",
    ("Kaedi", "SN"): "MR",
    ("Saint-Louis", "MR"): "SN",
    ("Cuangar", "NA"): "AO",
    ("Doctor Pedro P. Pena", "AR"): "PY",
    ("Nuevo Rocafuerte", "PE"): "EC",
    ("Qacha's Nek", "ZA"): "LS",
    ("Luangwa", "MZ"): "ZM",
    # Western Sahara: the zone data files these places under their own code.
    ("Laayoune", "MA"): "EH",
    ("Smara", "MA"): "EH",
    ("Ad Dakhla", "MA"): "EH",
    ("Bir Anzarane", "MA"): "EH",
    ("Lemsid", "MA"): "EH",
    ("Dawra", "MA"): "EH",
}

ADDED = [
    ("Tuba City", "US", 36.13497, -111.23986, 8611, "America/Denver"),
    ("Kayenta", "US", 36.72778, -110.25458, 5189, "America/Denver"),
    ("Chinle", "US", 36.15445, -109.55261, 4518, "America/Denver"),
    ("Window Rock", "US", 35.68057, -109.05259, 2712, "America/Denver"),
]


def corrected(rows):
    out = []
    for city, iso2, lat, lng, pop, zone in rows:
        zone = ZONE_FIXES.get((city, iso2, zone), zone)
        iso2 = COUNTRY_FIXES.get((city, iso2), iso2)
        out.append((city, iso2, lat, lng, pop, zone))
    known = {(r[0], r[1]) for r in out}
    out.extend(r for r in ADDED if (r[0], r[1]) not in known)
    return out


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
    rows = corrected(rows)
    rows.sort(key=lambda r: (-r[4], r[0], r[2], r[3]))
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["city", "iso2", "lat", "lng", "pop", "timezone"])
    for city, iso2, lat, lng, pop, zone in rows:
        out.writerow([city, iso2, "%.5f" % lat, "%.5f" % lng, pop, zone])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
