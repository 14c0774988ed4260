import { byId } from '../pages/dom';

export const frame = byId<HTMLIFrameElement>('skill-frame');
