"""Judge of the MACD: reads points "x y", one per line, and the three periods (slow, fast,
signal), and prints "<curve> <x> <value>" for every point of the MACD line, its signal line and
its histogram, computed with pandas' exponential averages."""
import sys

import pandas as pd


def main():
    points = pd.read_csv(sys.argv[1], sep=" ", names=["x", "y"])
    slow, fast, signal_period = (float(p) for p in sys.argv[2:5])
    y = points["y"]
    macd = y.ewm(span=fast, adjust=False).mean() - y.ewm(span=slow, adjust=False).mean()
    signal = macd.ewm(span=signal_period, adjust=False).mean()
    for name, curve in [("macd", macd), ("signal", signal), ("histogram", macd - signal)]:
        for x, v in zip(points["x"], curve):
            print(f"{name} {x:.17g} {v:.17g}")


if __name__ == "__main__":
    main()
