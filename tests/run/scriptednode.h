#pragma once

#include "host/protocol/protocolcodec.h"
#include "tests/host/scriptedhost.h"

#include <QElapsedTimer>

#include <memory>

// The script of a node as a run sees it, for a ScriptedHost: every command
// accepted, a computation that keeps the chart busy for computeMs,
// indicator parameters 10 and 20 until they are set, and one statistic,
// "Node", whose value is the node's number.
inline ScriptedHost::Script ScriptedNode(int node, int computeMs)
{
    auto busySince = std::make_shared<QElapsedTimer>();
    auto parameters = std::make_shared<QList<QByteArray>>(QList<QByteArray> { "10", "20" });
    auto line = [](const QByteArray& text) { return text + "\r\n"; };
    return [=](const QByteArray& request) -> HostAnswer {
        const QByteArray word = commandWord(request);
        if (word == "OPEN")
            return { Send(line("REGULAR")) };
        if (word == "CLOSE")
            return {};
        if (word == "CHARTEXISTS")
            return { Send(line("READY")) };
        if (word == "CHARTBUSY")
            return { Send(line(busySince->isValid() && busySince->elapsed() < computeMs ? "READY" : "IDLE")) };
        if (word == "APPWINDOWBLOCKED" || word == "CHARTINDICATORNAMETOINDEX")
            return { Send(line("1")) };
        if (word == "CHARTSETVALUE") {
            QByteArray command;
            QStringList arguments;
            QuorvantaProtocol::ParseRequestLine(request.trimmed(), command, arguments);
            const int index = arguments.value(2).toInt();
            if (arguments.value(1).startsWith(QLatin1String("IndicatorParam")) && index >= 0 && index < 2)
                (*parameters)[index] = arguments.value(3).toUtf8();
        }
        if (word == "CHARTINDICATORPARAMS")
            return { Send(line(QuorvantaProtocol::Base64Encode("COUNT=2\r\nPARAM_0_COUNT=1\r\nPARAM_0_LINE_0="
                + parameters->value(0) + "\r\nPARAM_1_COUNT=1\r\nPARAM_1_LINE_0=" + parameters->value(1) + "\r\n"))) };
        if (word == "CHARTGETALLSTATS")
            return { Send(line(QuorvantaProtocol::Base64Encode(
                "STAT_COUNT=1\r\nSTAT_0_NAME=Node\r\nSTAT_0_COMBO=" + QByteArray::number(node) + "\r\n"))) };
        if (word == "CHARTCOMPLETERECALC" || word == "CHARTCOMPLETERELOAD")
            busySince->start();
        return { Send(line("OK")) };
    };
}
