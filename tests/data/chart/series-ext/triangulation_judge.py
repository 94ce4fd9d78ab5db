"""Judge of the triangulation tests: scipy's Delaunay and ConvexHull (qhull) on the same points.

Usage: triangulation_judge.py delaunay|hull POINTS
POINTS has one point per line: "number x z". Output lines use those numbers:
  delaunay: "T a b c" per triangle (sorted numbers), then "H a b" per hull edge (sorted numbers)
  hull:     "V a" per vertex of the convex hull
"""
import sys

import numpy as np
from scipy.spatial import ConvexHull, Delaunay


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = np.loadtxt(path, ndmin=2)
    numbers = data[:, 0].astype(int)
    points = data[:, 1:3]
    out = []
    if mode == "delaunay":
        tri = Delaunay(points)
        for simplex in tri.simplices:
            out.append("T %d %d %d" % tuple(sorted(numbers[simplex])))
        for edge in tri.convex_hull:
            out.append("H %d %d" % tuple(sorted(numbers[edge])))
    elif mode == "hull":
        for v in ConvexHull(points).vertices:
            out.append("V %d" % numbers[v])
    else:
        raise SystemExit("unknown mode " + mode)
    sys.stdout.write("\n".join(out) + "\n")


main()
