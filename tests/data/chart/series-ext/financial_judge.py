#!/usr/bin/python3
"""Judge of the price indicators, written from their definitions with pandas.

usage: financial_judge.py BARS.csv OUT.csv PERIOD

BARS.csv has the columns x,open,high,low,close.  OUT.csv gets one line per value: name,x,value
for the lines plusdi, minusdi, adx, atr and rsi_STYLE_ALIGN (STYLE openclose or close, ALIGN
first, center or last: where an RSI value sits in its window), and name,x,open,high,low,close
for the bars compressed by groups of round(PERIOD) points.
"""
import math
import sys

import numpy as np
import pandas as pd


def whole_points(period):
    # Python's round() takes halves to the even neighbour.
    return int(round(period))


def true_range(bars):
    previous_close = bars["close"].shift(1)
    spans = pd.concat([bars["high"] - bars["low"], (bars["high"] - previous_close).abs(),
                       (bars["low"] - previous_close).abs()], axis=1)
    return spans.max(axis=1)


def directional(bars, period):
    n = len(bars)
    p = whole_points(period)
    if period < 2 or 2 * period > n:
        return [], [], []
    tr = true_range(bars).to_numpy()
    up = bars["high"].diff().to_numpy()
    down = (-bars["low"].diff()).to_numpy()
    plus_dm = np.where((up > down) & (up > 0), up, 0.0)
    minus_dm = np.where((down > up) & (down > 0), down, 0.0)
    x = bars["x"].to_numpy()
    plus, minus, dx = [], [], {}
    s_tr = tr[1:p + 1].sum()
    s_plus = plus_dm[1:p + 1].sum()
    s_minus = minus_dm[1:p + 1].sum()
    for k in range(p, n):
        if k > p:
            s_tr = s_tr - s_tr / period + tr[k]
            s_plus = s_plus - s_plus / period + plus_dm[k]
            s_minus = s_minus - s_minus / period + minus_dm[k]
        a = 0.0 if s_tr == 0 else 100.0 * s_plus / s_tr
        b = 0.0 if s_tr == 0 else 100.0 * s_minus / s_tr
        plus.append((x[k], a))
        minus.append((x[k], b))
        dx[k] = 0.0 if a + b == 0 else abs(a - b) * 100.0 / (a + b)
    adx = []
    first = 2 * p - 2
    value = sum(dx[j] for j in range(p, first + 1)) / (period - 1)
    adx.append((x[first], value))
    for k in range(first + 1, n):
        value = (dx[k] + (period - 1) * value) / period
        adx.append((x[k], value))
    return plus, minus, adx


def average_true_range(bars, period):
    n = len(bars)
    if period < 1 or n < period:
        return []
    p = whole_points(period)
    tr = true_range(bars).to_numpy()
    tr[0] = bars["high"].iloc[0] - bars["low"].iloc[0]
    x = bars["x"].to_numpy()
    result = []
    value = tr[:p].sum() / period
    result.append((x[p - 1], value))
    for k in range(p, n):
        value = ((period - 1) * value + tr[k]) / period
        result.append((x[k], value))
    return result


def relative_strength(bars, period, style, align):
    n = len(bars)
    p = max(1, whole_points(period))
    if n < p:
        return []
    close = bars["close"]
    if style == "openclose":
        falling = bars["open"] > close
        gains = close.where(~falling, 0.0).rolling(p).sum()
        losses = close.where(falling, 0.0).rolling(p).sum()
        loss_count = (falling & (close != 0)).astype(float).rolling(p).sum()
    elif p == 1:
        gains = losses = loss_count = pd.Series(np.zeros(n))
    else:
        d = close.diff()
        gains = d.clip(lower=0).rolling(p - 1).sum()
        losses = (-d).clip(lower=0).rolling(p - 1).sum()
        loss_count = (d < 0).astype(float).rolling(p - 1).sum()
    x = bars["x"].to_numpy()
    result = []
    for e in range(p - 1, n):
        s = e - p + 1
        g, l = gains.iloc[e] / p, losses.iloc[e] / p
        if loss_count.iloc[e] == 0 or l == 0:
            rsi = 100.0
        else:
            rsi = min(100.0, max(0.0, 100.0 - 100.0 / (abs(g / l) + 1.0)))
        where = {"first": x[s], "last": x[e], "center": (x[s] + x[e]) * 0.5}[align]
        result.append((where, rsi))
    return result


def compressed(bars, period):
    p = whole_points(period)
    if p == 0:
        return []
    groups = bars.groupby(np.arange(len(bars)) // p)
    table = groups.agg(x=("x", "last"), open=("open", "first"), high=("high", "max"), low=("low", "min"),
                       close=("close", "last"))
    return list(table.itertuples(index=False, name=None))


def main():
    bars_file, out_file, period = sys.argv[1], sys.argv[2], float(sys.argv[3])
    bars = pd.read_csv(bars_file, dtype=float)
    plus, minus, adx = directional(bars, period)
    lines = {
        "plusdi": plus,
        "minusdi": minus,
        "adx": adx,
        "atr": average_true_range(bars, period),
    }
    for style in ("openclose", "close"):
        for align in ("first", "center", "last"):
            lines["rsi_%s_%s" % (style, align)] = relative_strength(bars, period, style, align)
    with open(out_file, "w") as out:
        for name, points in lines.items():
            for point in points:
                out.write(name + "," + ",".join(repr(float(v)) for v in point) + "\n")
        for bar in compressed(bars, period):
            out.write("compress," + ",".join(repr(float(v)) for v in bar) + "\n")
    if any(math.isnan(v) for points in lines.values() for point in points for v in point):
        sys.exit("a value is not a number")


if __name__ == "__main__":
    main()
