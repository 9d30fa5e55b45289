// Runs the Khronos glTF validator (npm package gltf-validator, installed in
// tools/node_modules by scripts/install-deps.sh) on one .glb or .gltf file and
// prints a plain summary for tests/support/gltf_check.h:
//   counts <errors> <warnings> <infos> <hints>
//   <severity> <code> <pointer> <message>      (one line per message)
// Severity is 0 error, 1 warning, 2 info, 3 hint. Exits 3 when the validator
// is not installed, 2 when the file cannot be read or validated.
'use strict';
const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require(path.join(__dirname, '..', '..', 'tools', 'node_modules', 'gltf-validator'));
} catch (e) {
  console.log('gltf-validator is not installed');
  process.exit(3);
}

let data;
try {
  data = fs.readFileSync(process.argv[2]);
} catch (e) {
  console.log('cannot read ' + process.argv[2] + ': ' + e.message);
  process.exit(2);
}

validator.validateBytes(new Uint8Array(data), {maxIssues: 0}).then((report) => {
  const i = report.issues;
  console.log(`counts ${i.numErrors} ${i.numWarnings} ${i.numInfos} ${i.numHints}`);
  for (const m of i.messages) console.log(`${m.severity} ${m.code} ${m.pointer || '-'} ${m.message}`);
}).catch((e) => {
  console.log('validation failed: ' + e);
  process.exit(2);
});
