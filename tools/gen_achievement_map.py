# Draws the achievement page's world map picture and its two pins into resources/images:
#   python3 tools/gen_achievement_map.py resources/data/world-atlas/countries-50m.json resources/images
# Run by hand when the picture should change; the PNGs are committed.
import json, zlib, struct, sys
W, H = 640, 320
d = json.load(open(sys.argv[1]))
sx, sy = d['transform']['scale']; tx, ty = d['transform']['translate']
arcs = []
for arc in d['arcs']:
    x = y = 0; pts = []
    for dx, dy in arc:
        x += dx; y += dy
        pts.append((x * sx + tx, y * sy + ty))
    arcs.append(pts)
def ring(indices):
    out = []
    for i in indices:
        pts = arcs[i] if i >= 0 else list(reversed(arcs[~i]))
        out.extend(pts if not out else pts[1:])
    return out
fill = [[False] * W for _ in range(H)]
land = d['objects']['land']
geoms = land['geometries'] if land['type'] == 'GeometryCollection' else [land]
for g in geoms:
    polys = g['arcs'] if g['type'] == 'MultiPolygon' else [g['arcs']]
    for poly in polys:
        rows = [[] for _ in range(H)]
        for r in poly:
            pts = ring(r)
            # Unwrapped across the antimeridian; filled modulo the width.
            un = [pts[0]]
            for x, y in pts[1:]:
                px = un[-1][0]
                while x - px > 180: x -= 360
                while px - x > 180: x += 360
                un.append((x, y))
            pts = un
            for (x1, y1), (x2, y2) in zip(pts, pts[1:] + pts[:1]):
                px1, py1 = (x1 + 180) * W / 360, (90 - y1) * H / 180
                px2, py2 = (x2 + 180) * W / 360, (90 - y2) * H / 180
                if py1 == py2: continue
                lo, hi = min(py1, py2), max(py1, py2)
                for row in range(max(0, int(lo - 0.5)), min(H, int(hi + 0.5) + 1)):
                    yc = row + 0.5
                    if lo <= yc < hi:
                        rows[row].append(px1 + (yc - py1) * (px2 - px1) / (py2 - py1))
        for y in range(H):
            xs = sorted(rows[y])
            if len(xs) % 2: continue
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(a + 0.5), int(b + 0.5)):
                    fill[y][x % W] = True
sea = (32, 52, 66, 255); landc = (74, 189, 204, 255)
def png(path, w, h, pix):
    raw = b''.join(b'\x00' + bytes(c for p in pix[y * w:(y + 1) * w] for c in p) for y in range(h))
    def chunk(t, data): return struct.pack('>I', len(data)) + t + data + struct.pack('>I', zlib.crc32(t + data) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                           chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
pix = [landc if fill[y][x] else sea for y in range(H) for x in range(W)]
png(sys.argv[2] + '/user_achievement_world_map@2x.png', W, H, pix)
# The pins: the page places an image w x h with its point at (w / 2 + 4,
# h - 27) from its corner, so the dot sits there on a 20 x 34 point canvas.
def pin(color, path):
    Wp, Hp, cx, cy = 40, 68, 28, 14
    out = []
    for y in range(Hp):
        for x in range(Wp):
            r = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            out.append((255, 255, 255, 255) if 8 < r <= 10.5 else color if r <= 8 else (0, 0, 0, 0))
    png(path, Wp, Hp, out)
pin((236, 94, 72, 255), sys.argv[2] + '/user_achievement_map_been_annotation@2x.png')
pin((250, 200, 60, 255), sys.argv[2] + '/user_achievement_map_wish_annotation@2x.png')
