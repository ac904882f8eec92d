#!/usr/bin/python3
"""Ansible module: set a parameter profile on a printer through prtutil, changing only what differs."""

import configparser
import json

from ansible.module_utils.basic import AnsibleModule

DOCUMENTATION = r"""
module: printer_params
short_description: Set a printer's parameters from a profile saved by prtutil
description:
  - Compares the printer's parameters with a profile (C(prtutil params diff)) and loads the profile
    (C(prtutil params load)) only when they differ, so a play run twice changes a printer once.
  - In check mode only the comparison runs; nothing is written to the printer.
  - In diff mode the names of the differing parameters are shown, with the printer's and the profile's values.
options:
  profile:
    description: The profile file, as C(prtutil params save) writes it.
    type: path
    required: true
  printer:
    description: Record number of the printer in the printer list (C(prtutil --printer)).
    type: int
  model:
    description: Model of a printer not in the list; needs I(port).
    type: str
  port:
    description: Port descriptor of that printer, e.g. C(NET,192.168.1.20).
    type: str
  files_dir:
    description: The configuration folder prtutil reads (C(--files-dir)).
    type: path
  prtutil:
    description: The prtutil program.
    type: path
    default: prtutil
  with_identity:
    description: Also compare and write the values that name one printer (Bluetooth name, address).
    type: bool
    default: false
  secret:
    description: A secret the profile asks for on standard input (a Bluetooth PIN); never logged.
    type: str
"""

EXAMPLES = r"""
- name: Shop printers use 4800 baud
  printer_params:
    profile: /etc/printers/gb53.ini
    model: GB53
    port: "NET,192.168.1.20"
"""

RETURN = r"""
differing:
  description: The names of the parameters that differed before the run.
  type: list
  returned: always
written:
  description: The names prtutil wrote (empty in check mode or when nothing differed).
  type: str
  returned: when written
"""


def profile_values(path):
    """The [Parameters] of a profile, names as written (the diff's after side)."""
    ini = configparser.RawConfigParser(strict=False)
    ini.optionxform = str
    try:
        ini.read(path, encoding="utf-8")
        return dict(ini.items("Parameters"))
    except (configparser.Error, OSError, UnicodeDecodeError):
        return {}


def main():
    module = AnsibleModule(
        argument_spec=dict(
            profile=dict(type="path", required=True),
            printer=dict(type="int"),
            model=dict(type="str"),
            port=dict(type="str"),
            files_dir=dict(type="path"),
            prtutil=dict(type="path", default="prtutil"),
            with_identity=dict(type="bool", default=False),
            secret=dict(type="str", no_log=True),
        ),
        mutually_exclusive=[("printer", "model")],
        required_together=[("model", "port")],
        supports_check_mode=True,
    )
    p = module.params
    base = [p["prtutil"], "--json"]
    if p["files_dir"]:
        base += ["--files-dir", p["files_dir"]]
    if p["model"]:
        base += ["--model", p["model"], "--port", p["port"]]
    elif p["printer"] is not None:
        base += ["--printer", str(p["printer"])]
    identity = ["--with-identity"] if p["with_identity"] else []

    # prtutil's exit status: 0 the same, 3 differences, anything else a failure with its message.
    rc, out, err = module.run_command(base + ["params", "diff", p["profile"]] + identity)
    if rc not in (0, 3):
        module.fail_json(msg="params diff failed: " + (err.strip() or out.strip()), rc=rc)
    differing = json.loads(out).get("parameters", {}) if out.strip() else {}
    result = dict(changed=rc == 3, differing=sorted(differing))
    if module._diff and differing:
        wanted = profile_values(p["profile"])
        result["diff"] = dict(
            before="".join("%s=%s\n" % (k, v) for k, v in sorted(differing.items())),
            after="".join("%s=%s\n" % (k, wanted.get(k, "")) for k in sorted(differing)),
        )
    if rc == 0 or module.check_mode:
        module.exit_json(**result)

    rc, out, err = module.run_command(base + ["params", "load", p["profile"]] + identity,
                                      data=p["secret"], binary_data=False)
    if rc != 0:
        module.fail_json(msg="params load failed: " + (err.strip() or out.strip()), rc=rc, **result)
    result["written"] = json.loads(out).get("written", "") if out.strip() else ""
    module.exit_json(**result)


if __name__ == "__main__":
    main()
