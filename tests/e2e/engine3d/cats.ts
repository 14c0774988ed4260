// The eight built-in cat records as the native cat list sends them (the fields the 3D cat reads).
import type { CatSkinConfig } from "../../../frontend/src/models/catModel";

export const BUILTIN_CATS: CatSkinConfig[] = [
  { id: "black", name: "帕林", builtin: true, furColor: "#141314", pattern: "solid", eyeColorTop: "#d4f044", eyeColorBottom: "#d4f044",
    pupilColor: "#0e0e10", eyeCatchlight: false, squintColor: "#d4f044", accentColor: "#d2f244", accentSideColor: "#8cb014" },
  { id: "ragdoll", name: "布偶猫", builtin: true, furColor: "#fbf9f3", pattern: "bicolor", tailFluffy: true, tailStyle: "plume",
    eyeColorTop: "#244b8f", eyeColorBottom: "#92d6ff", eyeCatchlight: true, eyeCatchlightStyle: "single", eyeEyeliner: true,
    accentColor: "#7ac7ff", accentSideColor: "#4690d8", faceShape: "yuumi", headWidth: 1.01, pupilShape: "round" },
  { id: "orange-tabby", name: "大橘猫", builtin: true, furColor: "#f2a452", pattern: "tabby", tailStripes: true,
    eyeColorTop: "#b86b14", eyeColorBottom: "#ffd369", eyeCatchlight: true, accentColor: "#ffb347", accentSideColor: "#cc7a16" },
  { id: "calico", name: "三花猫", builtin: true, furColor: "#fcfaf5", pattern: "calico", maskColor: "#ea9446", calicoPatchColor: "#3c3634",
    tailColor: "#3c3634", tailTipColor: "#ea9446", eyeColorTop: "#5a8f3d", eyeColorBottom: "#c9e87c", eyeCatchlight: true,
    accentColor: "#ffa6c1", accentSideColor: "#cc6c8b" },
  { id: "tuxedo", name: "奶牛猫", builtin: true, furColor: "#1d1f24", pattern: "tuxedo", bellyBibColor: "#faf9f5",
    tailColor: "#1d1f24", tailTipColor: "#faf9f5", eyeColorTop: "#6db840", eyeColorBottom: "#d8f568", eyeCatchlight: true,
    accentColor: "#7ee8a6", accentSideColor: "#3aa666" },
  { id: "siamese", name: "暹罗猫", builtin: true, furColor: "#f3eadb", pattern: "siamese", maskColor: "#4a382c",
    eyeColorTop: "#245ab8", eyeColorBottom: "#8ad4ff", eyeCatchlight: true, accentColor: "#72c4ff", accentSideColor: "#3a84c8" },
  { id: "fintoro", name: "鳍宝鲸", builtin: true, furColor: "#2957a4", furSecondaryColor: "#1d3269", outlineColor: "#16203d",
    pattern: "solid", tailColor: "#2957a4", tailTipColor: "#5cc8ff", eyeColorTop: "#2563eb", eyeColorBottom: "#5cc8ff",
    pupilColor: "#101b36", eyeCatchlight: true, squintColor: "#1e293b", blushColor: "#ff6e94", armColor: "#232745",
    pawColor: "#fde7df", accentColor: "#5cc8ff", accentSideColor: "#2563eb" },
  { id: "rivad", name: "zu", builtin: true, furColor: "#f8df49", furSecondaryColor: "#e8b824", outlineColor: "#7a5a10",
    pattern: "bicolor", bellyBibColor: "#fff7d6", earOuterColor: "#f8df49", tailColor: "#ff6e92", tailTipColor: "#ff4f7b",
    eyeColorTop: "#ffffff", eyeColorBottom: "#eef3f8", pupilColor: "#121318", eyeCatchlight: true, squintColor: "#5c4108",
    noseColor: "#c28b16", mouthColor: "#5c3c0a", blushColor: "#ff8a75", whiskerColor: "rgba(138, 102, 16, 0.24)",
    armColor: "#f5d438", pawColor: "#e8a220", accentColor: "#ffe14d", accentSideColor: "#d99f18" },
];
