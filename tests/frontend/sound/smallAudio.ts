/** A small stand-in for the browser's audio graph: counts what is made and started. */
export function fakeAudio(startState: AudioContextState = 'running') {
  const made = { contexts: 0, started: 0, stopped: 0, buffers: 0, closed: 0, resumed: 0 };
  const contexts: AudioContext[] = [];
  const param = () => ({
    value: 0,
    setValueAtTime() {},
    linearRampToValueAtTime() {},
    exponentialRampToValueAtTime() {},
    setTargetAtTime() {},
  });
  const node = () => ({
    connect(n: unknown) {
      return n;
    },
    disconnect() {},
  });
  const source = () => ({
    ...node(),
    frequency: param(),
    type: 'sine',
    buffer: null,
    loop: false,
    start() {
      made.started++;
    },
    stop() {
      made.stopped++;
    },
  });
  const factory = () => {
    made.contexts++;
    const ctx = {
      state: startState as string,
      currentTime: 0,
      sampleRate: 8000,
      destination: node(),
      createGain: () => ({ ...node(), gain: param() }),
      createOscillator: source,
      createBufferSource: source,
      createBiquadFilter: () => ({ ...node(), type: 'lowpass', frequency: param(), Q: param() }),
      createBuffer: () => {
        made.buffers++;
        return { copyToChannel() {} };
      },
      resume: async () => {
        made.resumed++;
        ctx.state = 'running';
      },
      close: async () => {
        made.closed++;
        ctx.state = 'closed';
      },
    };
    contexts.push(ctx as unknown as AudioContext);
    return ctx as unknown as AudioContext;
  };
  return { made, factory, contexts };
}
