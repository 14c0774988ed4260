import { byId } from '../pages/dom';

export const panel = byId('wardrobe-panel');
