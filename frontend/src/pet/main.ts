import { byId } from '../pages/dom';

// The pet page controller grows here; for now it only holds on to the drawing stage.
export const stage = byId('pet-stage');
export const canvas = byId<HTMLCanvasElement>('pet-canvas');
