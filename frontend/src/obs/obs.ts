import { byId, setHidden } from '../pages/dom';
import { isLiveWindow } from './liveMode';

// The live capture window loads this page with ?live=1; streaming programs load it bare.
if (isLiveWindow(location.search)) {
  document.body.classList.add('live-mode');
  setHidden(byId('live-toolbar'), false);
}
