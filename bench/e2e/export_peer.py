#!/usr/bin/env python3
"""The export of bench_export_e2e written plainly in Python with lxml, as a peer to measure
the program against: the device's query text decoded, one taxML document per invoice built
with lxml, each file written to a temporary name, flushed and renamed, the directory flushed
and the log rows upserted in one transaction per group of 16, on one SQLite connection.

usage: export_peer.py QUERY_TEXT_FILE UPLOAD_LOG OUTPUT_DIR
Prints the seconds the export took (reading the text included, start-up excluded)."""

import os
import sqlite3
import sys
import time

from lxml import etree

GROUP = 16
DISK_ITEMS = [
    "jshj", "bhsj", "zzsse", None, "zzssl", "clsbdh", "ghdw", "scqymc", "cllx", "cpxh", "cd",
    "hgzs", "jkzmsh", "sjdh", "fdjhm", "dh", "zh", "dz", "khyh", "dw", "xcrs", "kpr", "sfzhm",
    "tpdm", "tphm", "fpstate", "fpdm", "fphm", "skm", "kprq", "kpsj", "xhdwmc", "nsrsbh",
    "zgswjg_mc", "zgswjg_dm", "jqbh", "bz", "zfr", "zfrq", "zfsj"]
ELEMENTS = [
    "fpdm", "fphm", "jqbh", "kprq", "kpsj", "skm", "ghdw", "sfzhm", "scqymc", "cllx", "cpxh",
    "cd", "hgzs", "jkzmsh", "sjdh", "fdjhm", "clsbdh", "jshj", "xhdwmc", "nsrsbh", "dh", "zh",
    "dz", "khyh", "zzssl", "zzsse", "dkdw_mc", "dkdw_dm", "zgswjg_mc", "zgswjg_dm", "bhsj", "dw",
    "xcrs", "bz", "kpr", "kplx", "dkbz", "fpbz", "zfrq", "zfsj", "zfr", "tpdm", "tphm", "lgrq"]


def date(text):
    return f"{text[:4]}-{text[4:6]}-{text[6:]}" if len(text) == 8 else text


def clock(text):
    return f"{text[:2]}:{text[2:4]}:{text[4:]}" if len(text) == 6 else text


def invoices(text):
    items = text.split("qorv~")[:-1]
    for start in range(0, len(items) - len(items) % 40, 40):
        record = {name: value.strip(" ") for name, value in zip(DISK_ITEMS, items[start:start + 40])
                  if name}
        record["kprq"] = date(record["kprq"])
        record["kpsj"] = clock(record["kpsj"])
        record["zfrq"] = "" if record["zfrq"] == "00000000" else date(record["zfrq"])
        record["zfsj"] = "" if record["zfsj"] == "000000" else clock(record["zfsj"])
        if record["fpstate"] in ("01", "04"):
            for field in ("jshj", "bhsj", "zzsse"):
                if record[field] and "-" not in record[field]:
                    record[field] = "-" + record[field]
        yield record


def document(record):
    root = etree.Element("taxML", nsmap={None: "http://www.chinatax.gov.cn/dataspec/",
                                         "xsi": "http://www.w3.org/2001/XMLSchema-instance"})
    root.set("cnName", "批量信息－机动车销售发票明细信息报文")
    root.set("name", "plxxJdcxsfpMxxx")
    root.set("version", "SW5001-2005")
    body = etree.SubElement(root, "jdcxsfpMxxx")
    flag = {"00": "0", "02": "1", "03": "1", "04": "1"}.get(record["fpstate"], "2")
    values = dict(record, dkdw_mc=record["xhdwmc"], dkdw_dm=record["nsrsbh"], kplx="1", dkbz="1",
                  fpbz=flag, lgrq="")
    for name in ELEMENTS:
        etree.SubElement(body, name).text = values[name]
    root.addprevious(etree.Comment(" motor-vehicle sales invoice "))
    return etree.tostring(root.getroottree(), encoding="GBK", xml_declaration=True)


def write_durably(directory, name, data):
    temporary = os.path.join(directory, "." + name + ".tmp")
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
    try:
        os.write(fd, data)
        os.fsync(fd)
    finally:
        os.close(fd)
    os.rename(temporary, os.path.join(directory, name))


def flush_directory(directory):
    fd = os.open(directory, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def main():
    text_file, log_path, output = sys.argv[1:4]
    start = time.perf_counter()
    with open(text_file, "rb") as source:
        text = source.read().decode("gbk")
    connection = sqlite3.connect(log_path, timeout=5, isolation_level=None)
    today = time.strftime("%Y%m%d")
    group = []

    def finish_group():
        flush_directory(output)
        now = time.strftime("%Y-%m-%d %H:%M:%S")
        connection.execute("BEGIN IMMEDIATE")
        for record in group:
            changed = connection.execute(
                "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = (SELECT rowid "
                "FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)",
                (record["fpdm"], record["fphm"], record["fpstate"], now, "01")).rowcount
            if changed == 0:
                connection.execute(
                    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?, ?, ?, ?, ?)",
                    (record["fpdm"], record["fphm"], record["fpstate"], now, "01"))
        connection.execute("COMMIT")
        group.clear()

    for record in invoices(text):
        name = (f"taxML_JDCXSFP_{record['nsrsbh']}_{record['zgswjg_dm']}_{today}_"
                f"{record['fpdm']}_{record['fphm']}_01.xml")
        write_durably(output, name, document(record))
        group.append(record)
        if len(group) == GROUP:
            finish_group()
    if group:
        finish_group()
    connection.close()
    print(f"{time.perf_counter() - start:.6f}")


if __name__ == "__main__":
    main()
