// kaax_take_away.js: the visitor's intro taken anywhere: a DOS release ZIP, a boot floppy made by
// kaaxtool boot-image's own code in the WebAssembly, and a ZIP of this very page playing it; the
// picture's fit choices and the band's order of lines for the form.
// ZIPs are written here with stored entries: the files are small and mostly compressed already
// (the PCX is run-length coded, the wasm is what is large), and stored entries need no stream
// support from the browser and read in every unzip.

// The site's files, as the web build puts them in its folder; kaax.dat and kaax.ovr become the
// visitor's.
export const SiteFiles = [
  'index.html', 'kaax.css', 'kaax.js', 'kaax_keys.js', 'kaax_make.js', 'kaax_reports.js',
  'kaax_take_away.js', 'kaax_worker.js',
  'kaax_web.js', 'kaax_web.wasm', 'kaax-icon.png', 'KAAX.COM', 'kaax.img', 'kaax.dat', 'kaax.ovr',
];
const SiteFolder = 'my-kaax/';

// The page's fit choices, in kaax_convert_picture's numbers.
const Fits = { none: 0, cover: 1, contain: 2 };

// ---- ZIP, stored entries.

const Crc32Table = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = Crc32Table[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// The local time as DOS dates files: two-second steps, years from 1980.
function dosTime(date) {
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

// The archive of `entries` ([name, Uint8Array]), each stored as it is, dated `when`.
export function zipStored(entries, when = new Date()) {
  const { time, date } = dosTime(when);
  const encoder = new TextEncoder();
  const parts = [];
  const directory = [];
  let offset = 0;
  for (const [name, bytes] of entries) {
    const nameBytes = encoder.encode(name);
    const crc = crc32(bytes);
    const header = new DataView(new ArrayBuffer(30));
    header.setUint32(0, 0x04034B50, true);  // a local file header
    header.setUint16(4, 10, true);          // version 1.0 reads it: stored, no folders needed
    header.setUint16(8, 0, true);           // stored
    header.setUint16(10, time, true);
    header.setUint16(12, date, true);
    header.setUint32(14, crc, true);
    header.setUint32(18, bytes.length, true);
    header.setUint32(22, bytes.length, true);
    header.setUint16(26, nameBytes.length, true);
    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, 0x02014B50, true);  // a central directory entry
    central.setUint16(4, 20, true);          // made by: MS-DOS, version 2.0
    central.setUint16(6, 10, true);
    central.setUint16(12, time, true);
    central.setUint16(14, date, true);
    central.setUint32(16, crc, true);
    central.setUint32(20, bytes.length, true);
    central.setUint32(24, bytes.length, true);
    central.setUint16(28, nameBytes.length, true);
    central.setUint32(42, offset, true);
    parts.push(new Uint8Array(header.buffer), nameBytes, bytes);
    directory.push(new Uint8Array(central.buffer), nameBytes);
    offset += 30 + nameBytes.length + bytes.length;
  }
  const directorySize = directory.reduce((sum, part) => sum + part.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054B50, true);  // the end of the central directory
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  const whole = new Uint8Array(offset + directorySize + 22);
  let at = 0;
  for (const part of [...parts, ...directory, new Uint8Array(end.buffer)]) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// ---- The form's side.

export function attachTakeAway(page) {
  const { wasm, withBytes, resultBytes } = page;
  const section = document.getElementById('take-away');
  const said = document.getElementById('take-away-said');
  const fit = document.getElementById('picture-fit');
  const background = document.getElementById('picture-background');
  const order = document.getElementById('show-order');

  async function fetched(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }
  // The show's files now running: the download links hold them, the visitor's or the site's.
  const showFile = (id) => fetched(document.getElementById(id).href);

  async function release() {
    wasm._kaax_release_description();
    const description = resultBytes(wasm._kaax_result_data());
    return zipStored([
      ['KAAX.COM', await fetched('KAAX.COM')],
      ['kaax.dat', await showFile('download-dat')],
      ['kaax.ovr', await showFile('download-ovr')],
      ['FILE_ID.DIZ', description],
    ]);
  }

  async function floppy() {
    const [system, picture, scroller] =
      await Promise.all([fetched('kaax.img'), showFile('download-dat'), showFile('download-ovr')]);
    const made = withBytes(system, (s, sSize) => withBytes(picture, (p, pSize) =>
      withBytes(scroller, (o, oSize) => wasm._kaax_boot_floppy(s, sSize, p, pSize, o, oSize))));
    if (made !== 1) throw new Error(wasm.UTF8ToString(wasm._kaax_result_message()));
    return resultBytes(wasm._kaax_result_data());
  }

  async function site() {
    const own = { 'kaax.dat': 'download-dat', 'kaax.ovr': 'download-ovr' };
    const entries = [];
    for (const name of SiteFiles) {
      entries.push([SiteFolder + name, await (own[name] ? showFile(own[name]) : fetched(name))]);
    }
    return zipStored(entries);
  }

  const makers = {
    'take-release': [release, 'kaax-dos.zip', 'a DOS release: unzip it and run KAAX.COM in DOSBox or on a PC with a 386 and a VGA'],
    'take-floppy': [floppy, 'kaax.img', 'a boot floppy: boot it in QEMU (qemu-system-i386 -fda kaax.img) or write it to a floppy'],
    'take-site': [site, 'kaax-site.zip', `a web page of your own: unzip it and put the folder ${SiteFolder} on any static host`],
  };
  for (const [id, [make, name, what]] of Object.entries(makers)) {
    document.getElementById(id).addEventListener('click', async () => {
      try {
        const bytes = await make();
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.download = name;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        said.textContent = `${name}, ${bytes.length} bytes: ${what}.`;
      } catch (error) {
        said.textContent = `${name} could not be made: ${error.message}`;
      }
    });
  }

  // The band's order of lines for a scroller file, as the form lists it.
  function listShowOrder(scroller) {
    withBytes(scroller, (bytes, size) => wasm._kaax_show_order(bytes, size));
    const lines = new TextDecoder().decode(resultBytes(wasm._kaax_result_data())).split('\n');
    lines.pop();
    order.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line === '' ? '(an empty line)' : line;
      return item;
    }));
  }

  return {
    // After the visitor's own file is in the show: the three ways to take it away.
    offer() { section.hidden = false; },
    listShowOrder,
    // What kaax_convert_picture takes of the form's choice: [fit, 0xRRGGBB].
    fitChoice() {
      return [Fits[fit.value] ?? Fits.cover, parseInt(background.value.slice(1), 16) || 0];
    },
    // A change of choice is to take the picture again.
    onFitChange(retake) {
      fit.addEventListener('change', retake);
      background.addEventListener('change', retake);
      background.disabled = fit.value !== 'contain';
      fit.addEventListener('change', () => { background.disabled = fit.value !== 'contain'; });
    },
  };
}
