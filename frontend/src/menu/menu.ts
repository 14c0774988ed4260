import { byId } from '../pages/dom';

export const panel = byId('context-menu');
