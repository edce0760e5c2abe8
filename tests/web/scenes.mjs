// Tells the demo's scenes apart in a picture of the screen (RGBA, any
// size): the plasma fills the upper part of the screen with every hue; the
// pictures fill nearly all of it with the few hues of a sunset; the fire
// burns in red and yellow letters on a black screen. The test checks this
// against the capture tool's own frames before it trusts it with the page.
export function sceneOf({ width, height, rgba }) {
  const n = width * height;
  let black = 0, hot = 0;
  const hues = new Array(12).fill(0);
  for (let i = 0; i < n; i++) {
    const r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
    const max = Math.max(r, g, b), min = Math.min(r, g, b);
    if (max < 40) {
      black++;
      continue;
    }
    if (r > 180 && r > b + 80 && r >= g) hot++;
    if (max - min > 60) {
      const d = max - min;
      const h = max === r ? ((g - b) / d + 6) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
      hues[Math.min(11, Math.floor(h * 2))]++;
    }
  }
  const hueCount = hues.filter((c) => c > n * 0.002).length;
  const stats = { black: black / n, hot: hot / n, hues: hueCount };
  let scene = 'other';
  if (stats.black > 0.99) scene = 'black';
  else if (stats.black > 0.8 && stats.hot > 0.01) scene = 'fire';
  else if (stats.black > 0.3 && stats.black < 0.5 && hueCount >= 10) scene = 'plasma';
  else if (stats.black < 0.3 && hueCount >= 4 && hueCount <= 9) scene = 'pictures';
  return { scene, ...stats };
}
