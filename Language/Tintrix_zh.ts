<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>No items selected!</source>
        <translation>无选择任何项！</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>请设置一个标样！</translation>
    </message>
</context>
<context>
    <name>CreateDatabase</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataBase Name:</source>
        <translation>数据库名：</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Please insert the database name!</source>
        <translation>请输入数据库名！</translation>
    </message>
</context>
<context>
    <name>Warehouse</name>
    <message>
        <source>Module</source>
        <translation>库管理</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>样品</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>Make a Sample</source>
        <translation>制作试样</translation>
    </message>
</context>
<context>
    <name>warehouse</name>
    <message>
        <source>Form</source>
        <translation>模块</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Formulas</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>%: replace zero or many char;
 _: replace one char;
 [^charlist]:one char not in the list ;
 [charlist]: one char in the list;
</source>
        <translation>%：替代零个或多个字符；
 _：替代一个字符；
 [^字符列表]：不在列表中的一个字符；
 [字符列表]：列表中的一个字符；
</translation>
    </message>
    <message>
        <source>warnning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>please insert the colorant/spectrum/file to search!!</source>
        <translation>请输入要搜索的颜料/样品/文件！！</translation>
    </message>
    <message>
        <source>no record!!</source>
        <translation>没有记录！！</translation>
    </message>
</context>
<context>
    <name>DataBaseManager</name>
    <message>
        <source>Modify Database</source>
        <translation>修改数据库</translation>
    </message>
    <message>
        <source>database modify</source>
        <translation>数据库管理</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Colorant Manager</source>
        <translation>颜料管理</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>roll back</source>
        <translation>回滚</translation>
    </message>
    <message>
        <source>tableModel</source>
        <translation>tableModel</translation>
    </message>
    <message>
        <source>数据库错误: %1</source>
        <translation>数据库错误: %1</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Do you sure to remove the %1 of %2?</source>
        <translation>确定要删除 %2 中的 %1 吗？</translation>
    </message>
    <message>
        <source>please insert the colorant file!</source>
        <translation>请输入颜料文件！</translation>
    </message>
    <message>
        <source>please insert the colorant</source>
        <translation>请输入颜料</translation>
    </message>
    <message>
        <source>can't find the record! please confirm!</source>
        <translation>找不到记录！请确认！</translation>
    </message>
    <message>
        <source>Delete finished!</source>
        <translation>删除完成！</translation>
    </message>
    <message>
        <source>roll back finished!</source>
        <translation>回滚完成！</translation>
    </message>
    <message>
        <source>no back to roll back</source>
        <translation>没有可回滚的内容</translation>
    </message>
</context>
<context>
    <name>QualityControlSaveDialog</name>
    <message>
        <source>SaveData</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Elements</source>
        <translation>条目</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Please select at least one item!</source>
        <translation>请至少选择一项！</translation>
    </message>
    <message>
        <source>Please enter a save file name!</source>
        <translation>请输入保存的文件名！</translation>
    </message>
    <message>
        <source>Save success!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>Save failed:%1</source>
        <translation>保存失败：%1</translation>
    </message>
</context>
<context>
    <name>CIEYxyDiagram</name>
    <message>
        <source>CIE Yxy</source>
        <translation>CIE Yxy</translation>
    </message>
</context>
<context>
    <name>ColorStrengthDialog</name>
    <message>
        <source>Color strength</source>
        <translation>颜色强度</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>可视化</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>save file</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The file could not be saved:</source>
        <translation>文件无法保存：</translation>
    </message>
</context>
<context>
    <name>Indice</name>
    <message>
        <source>Indicate</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SpectralCurveView</name>
    <message>
        <source>SpectralCurve</source>
        <translation>光谱曲线</translation>
    </message>
    <message>
        <source>Save the chart</source>
        <translation>保存图表</translation>
    </message>
    <message>
        <source>save success!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>path:</source>
        <translation>路径：</translation>
    </message>
</context>
<context>
    <name>QualityControl</name>
    <message>
        <source>QualityControl</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>Qulity Control</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>Result under</source>
        <translation>光源</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>模拟颜色</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
    <message>
        <source>Make a Standard</source>
        <translation>制作标样</translation>
    </message>
    <message>
        <source>Metamerism</source>
        <translation>同色异谱</translation>
    </message>
    <message>
        <source>Trends</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>LabTrendsView</source>
        <translation>Lab趋势</translation>
    </message>
    <message>
        <source>Please set a standard and a sample</source>
        <translation>请至少设置一个标样和一个试样</translation>
    </message>
    <message>
        <source>This entry has no spectrum: click a measured entry.</source>
        <translation>该条目没有光谱：请点击一个测量的条目。</translation>
    </message>
    <message>
        <source>The white background measurement must have a Y above 0.</source>
        <translation>白色背景测量的 Y 值必须大于 0。</translation>
    </message>
</context>
<context>
    <name>Metamerism</name>
    <message>
        <source>Metamerism</source>
        <translation>同色异谱</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
</context>
<context>
    <name>OpacityCalculate</name>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Click on white background measurement</source>
        <translation>点击白色背景测量</translation>
    </message>
    <message>
        <source>Click on black background measurement</source>
        <translation>点击黑色背景测量</translation>
    </message>
    <message>
        <source>opacity:</source>
        <translation>不透明度：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确认</translation>
    </message>
</context>
</TS>
